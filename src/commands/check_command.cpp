// spme check: the decks of a directory read as the run reads them, each
// finding a line on standard output.

#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "decks/deck_check.hpp"

namespace spme {

int check_command(std::span<const std::string_view> args, std::ostream& out, std::ostream&) {
  std::string dir = ".";
  bool dir_given = false;
  parse_options(args, {}, [&](std::string_view operand) {
    if (dir_given) throw UsageError("more than one directory");
    dir = std::string(operand);
    dir_given = true;
  });
  const std::vector<Finding> findings = check_directory(dir);
  for (const Finding& finding : findings) out << format_finding(finding) << '\n';
  return check_status(findings);
}

}  // namespace spme
