#include "commands/command_line.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "commands/options.hpp"
#include "commands/usage.hpp"
#include "records/record_error.hpp"
#include "support/error.hpp"
#include "support/write_failure.hpp"

namespace spme {
namespace {

constexpr std::string_view usage_prefix = "usage: ";

// A command's work with what every command shares around it: its page for
// --help or -h alone, a usage error as the problem and the usage, any other
// error as its one diagnostic line. `--help` among other arguments is an
// option like any other, which the command does not know.
int run_guarded(const Command& command, std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << command.help;
    return 0;
  }
  try {
    return command.main(args, out, err);
  } catch (const UsageError& usage) {
    err << "spme: " << command.name << ": " << usage.what() << '\n' << command.usage;
    return command.trouble_status;
  } catch (const Error& failure) {
    err << "spme: " << failure.what() << '\n';
    return command.trouble_status;
  } catch (const std::bad_alloc&) {
    // Caught here, not left to end the program: the unwinding removes the
    // outputs the command had begun.
    err << "spme: " << command.name << ": out of memory\n";
    return command.trouble_status;
  } catch (const std::exception& failure) {
    err << "spme: " << command.name << ": " << failure.what() << '\n';
    return command.trouble_status;
  }
}

// What a command printed must have reached standard output: a report cut
// short by a full disk or a closed pipe is a failure, not a success. Only
// the statuses that stand for a report are checked; a command that failed
// otherwise has said why already.
int delivered(int status, int last_report_status, int trouble_status, std::ostream& out, std::ostream& err) {
  if (status < 0 || status > last_report_status) return status;
  const std::optional<int> failure = stream_failure(out);
  if (!failure) return status;
  err << "spme: standard output: " << cannot_write(*failure) << '\n';
  return trouble_status;
}

// An argument list that no command claims. It must not fall through to the
// run: a mistyped command in a directory whose decks were just broken would
// otherwise empty the listing files of the last good run.
int unclaimed(std::span<const std::string_view> args, std::ostream& err) {
  const std::string_view first = args[0];
  std::string problem;
  if (first == "--help" || first == "--version") {
    problem.append(first).append(" takes no argument, not ").append(quoted_field(args[1]));
  } else if (first.starts_with("-")) {
    problem.append("unknown option ").append(quoted_field(first));
  } else {
    problem.append("unknown command ").append(quoted_field(first));
  }
  err << "spme: " << problem << '\n' << program_synopsis();
  return 1;
}

}  // namespace

std::span<const Command> command_table() {
  static const std::array<Command, 6> table = {
      Command{.name = "check",
              .main = check_command,
              .summary = "reports what the run would make of the decks, writing no file",
              .usage = check_usage(),
              .synopsis = {},
              .help = check_help(),
              .trouble_status = 1,
              .last_report_status = 2},
      Command{.name = "show",
              .main = show_command,
              .summary = "prints the listings of a run as matrices: table, CSV, JSON or SVG",
              .usage = show_usage(),
              .synopsis = {},
              .help = show_help(),
              .trouble_status = 1,
              .last_report_status = 0},
      Command{.name = "diff",
              .main = diff_command,
              .summary = "compares two runs or two listing files element by element",
              .usage = diff_usage(),
              .synopsis = {},
              .help = diff_help(),
              .trouble_status = 2,
              .last_report_status = 1},
      Command{.name = "run",
              .main = run_dirs_command,
              .summary = "runs both passes in other directories, N at a time",
              .usage = run_usage(),
              .synopsis = {},
              .help = run_help(),
              .trouble_status = 1,
              .last_report_status = 0},
      Command{.name = "deck",
              .main = deck_command,
              .summary = "writes the decks of the run for one to four bases",
              .usage = deck_usage(),
              .synopsis = {},
              .help = deck_help(),
              .trouble_status = 1,
              .last_report_status = 0},
      Command{.name = "compute",
              .main = compute_command,
              .summary = "computes the elements of bases of any size at full precision",
              .usage = compute_usage(),
              .synopsis = compute_synopsis(),
              .help = compute_help(),
              .trouble_status = 1,
              .last_report_status = 0},
  };
  return table;
}

std::string_view program_synopsis() {
  // A usage's continuation lines are indented for "usage: ", which the
  // synopsis replaces by as many blanks.
  static const std::string text = [] {
    std::string lines = std::string(usage_prefix).append("spme\n");
    for (const Command& command : command_table()) {
      lines.append(usage_prefix.size(), ' ');
      lines.append(command.synopsis.empty() ? command.usage.substr(usage_prefix.size()) : command.synopsis);
    }
    return lines.append(usage_prefix.size(), ' ').append("spme --help | --version\n");
  }();
  return text;
}

std::string_view program_help() {
  static const std::string text = [] {
    std::string page = std::string(program_synopsis()).append(program_description());
    std::size_t width = 0;
    for (const Command& command : command_table()) width = std::max(width, command.name.size());
    for (const Command& command : command_table()) {
      page.append("    ").append(command.name).append(width + 2 - command.name.size(), ' ');
      page.append(command.summary).append("\n");
    }
    return page.append(program_closing());
  }();
  return text;
}

std::optional<int> run_command(std::span<const std::string_view> args, std::ostream& standard_output,
                               std::ostream& err) {
  if (args.empty()) return std::nullopt;
  // Standard output through a buffer that keeps why a write was refused,
  // for the one diagnostic of delivered().
  ErrorKeepingBuffer kept(standard_output.rdbuf());
  std::ostream out(&kept);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    out << (args[0] == "--help" ? program_help() : version_text());
    return delivered(0, 0, 1, out, err);
  }
  for (const Command& command : command_table()) {
    if (command.name != args[0]) continue;
    const int status = run_guarded(command, args.subspan(1), out, err);
    return delivered(status, command.last_report_status, command.trouble_status, out, err);
  }
  return unclaimed(args, err);
}

}  // namespace spme
