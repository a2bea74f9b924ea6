#include "commands/command_line.hpp"

#include <string>

#include "commands/usage.hpp"

namespace spme {
namespace {

// An argument list that no command claims. It must not fall through to the
// run: a mistyped command in a directory whose decks were just broken would
// otherwise empty the listing files of the last good run.
int unclaimed(std::span<const std::string_view> args, std::ostream& err) {
  const std::string_view first = args[0];
  std::string problem;
  if (first == "--help" || first == "--version") {
    problem.append(first).append(" takes no argument, not \"").append(args[1]).append("\"");
  } else if (first.starts_with("-")) {
    problem.append("unknown option \"").append(first).append("\"");
  } else {
    problem.append("unknown command \"").append(first).append("\"");
  }
  err << "spme: " << problem << '\n' << synopsis_text();
  return 1;
}

}  // namespace

std::optional<int> run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  if (args.size() == 1 && args[0] == "--help") {
    out << usage_text();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << version_text();
    return 0;
  }
  if (args[0] == "check") return check_command(args.subspan(1), out, err);
  if (args[0] == "show") return show_command(args.subspan(1), out, err);
  if (args[0] == "diff") return diff_command(args.subspan(1), out, err);
  if (args[0] == "deck") return deck_command(args.subspan(1), out, err);
  if (args[0] == "compute") return compute_command(args.subspan(1), out, err);
  if (args[0] == "run") return run_dirs_command(args.subspan(1), out, err);
  return unclaimed(args, err);
}

}  // namespace spme
