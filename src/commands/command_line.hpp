#pragma once
// The command-line surface around the batch run: --help, --version and the
// commands of one table. Only the empty argument list leaves the choice to
// the batch run; any other list that no command claims is a usage error and
// touches no file.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace spme {

// A command's own work, given the arguments after its name. It reads its
// options before it touches a file and throws UsageError for any it cannot
// take; any other Error ends it, and the table's scaffold prints the
// diagnostic. It returns its exit status.
using CommandMain = int (*)(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

struct Command {
  std::string_view name;
  CommandMain main = nullptr;
  std::string_view summary;   // one line in spme --help
  std::string_view usage;     // printed after a usage error
  std::string_view synopsis;  // its line in the program's synopsis; empty: the usage's
  std::string_view help;      // the full page of --help and -h
  // The status of a usage error or an Error: 1, except where 1 already
  // says something else (diff's differences).
  int trouble_status = 1;
  // The statuses from 0 up to this one report on standard output, which
  // must then have been written (check's findings, diff's differences).
  int last_report_status = 0;
};

// Every command, in the order of the synopsis.
std::span<const Command> command_table();

// The exit status of the command named by `args` (the arguments after the
// program name), or nothing when `args` is empty and so asks for the batch
// run.
std::optional<int> run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The program's synopsis and its --help page, listed from the table.
std::string_view program_synopsis();
std::string_view program_help();

// The commands' own work (Command::main).
int check_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int show_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int diff_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int run_dirs_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int deck_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int compute_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace spme
