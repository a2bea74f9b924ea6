#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "commands/usage.hpp"
#include "decks/deck_check.hpp"

namespace spme {

int check_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << check_usage();
    return 0;
  }
  std::string dir = ".";
  bool dir_given = false;
  try {
    parse_options(args, {}, [&](std::string_view operand) {
      if (dir_given) throw UsageError("more than one directory");
      dir = std::string(operand);
      dir_given = true;
    });
  } catch (const UsageError& usage) {
    err << "spme: check: " << usage.what() << '\n' << check_usage();
    return 1;
  }
  const std::vector<Finding> findings = check_directory(dir);
  for (const Finding& finding : findings) out << format_finding(finding) << '\n';
  return check_status(findings);
}

}  // namespace spme
