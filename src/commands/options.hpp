#pragma once
// The one option parser of the subcommands. A command declares its options
// as a table (name, whether it takes a value, what to do with it) and what
// to do with operands; the parser walks the arguments once. A value comes
// as the next argument or after "=" (`--set 2`, `--set=2`); "--" ends the
// options. Whatever is wrong is a UsageError, which the command table
// reports with the command's name and usage.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"

namespace spme {

// A command line the command cannot take: what() is the problem, which the
// command prints after its name and before its usage. It points into no
// file, and is caught before the other errors.
struct UsageError : Error {
  explicit UsageError(const std::string& problem) : Error(problem) {}
};

struct CommandOption {
  std::string_view name;  // "--set"; a short alias may follow as a second option
  bool takes_value = false;
  // Called with the value (empty for a flag); throws UsageError when the
  // value is not acceptable.
  std::function<void(std::string_view value)> take;
};

// Walks `args`: every declared option is handed to its entry of the table, every operand
// (an argument not starting with "-", or anything after "--") to
// `operand`. An undeclared option or a missing value is a UsageError.
void parse_options(std::span<const std::string_view> args, std::span<const CommandOption> options_table,
                   const std::function<void(std::string_view operand)>& operand);

// Value parsers for option tables: the whole text must be the number.
int parse_int_option(std::string_view option, std::string_view value, int low, int high);
double parse_double_option(std::string_view option, std::string_view value);

// An argument as a diagnostic shows it: as written when every byte is
// printable, else in double quotes with the unprintable bytes escaped
// ("--x\x1b[2J"), so that no escape sequence reaches the terminal.
std::string shown_argument(std::string_view argument);

}  // namespace spme
