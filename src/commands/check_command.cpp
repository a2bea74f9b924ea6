#include "commands/command_line.hpp"
#include "commands/deck_check.hpp"
#include "commands/usage.hpp"

namespace spme {

int check_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << check_usage();
    return 0;
  }
  std::string dir = ".";
  bool dir_given = false;
  for (const std::string_view arg : args) {
    std::string problem;
    if (arg.starts_with("-")) {
      problem = "unknown option " + std::string(arg);
    } else if (dir_given) {
      problem = "more than one directory";
    }
    if (!problem.empty()) {
      err << "spme: check: " << problem << '\n' << check_usage();
      return 1;
    }
    dir = std::string(arg);
    dir_given = true;
  }
  const std::vector<Finding> findings = check_directory(dir);
  for (const Finding& finding : findings) out << format_finding(finding) << '\n';
  return check_status(findings);
}

}  // namespace spme
