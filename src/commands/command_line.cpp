#include "commands/command_line.hpp"

#include "commands/usage.hpp"

namespace spme {

std::optional<int> run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") {
    out << usage_text();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << version_text();
    return 0;
  }
  if (!args.empty() && args[0] == "check") return check_command(args.subspan(1), out, err);
  if (!args.empty() && args[0] == "show") return show_command(args.subspan(1), out, err);
  if (!args.empty() && args[0] == "deck") return deck_command(args.subspan(1), out, err);
  return std::nullopt;
}

}  // namespace spme
