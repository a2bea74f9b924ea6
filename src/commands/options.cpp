/*
 * Parses subcommand arguments against a table of declared options in one pass. Each option's value
 * goes to that option's take callback, and each operand goes to the caller's callback. Every
 * problem becomes a UsageError. The number parsers check option values for those callbacks, and
 * shown_argument makes an argument fit to print inside the errors.
 */
#include "commands/options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "records/record_error.hpp"

namespace spme {

void parse_options(std::span<const std::string_view> args, std::span<const CommandOption> options_table,
                   const std::function<void(std::string_view operand)>& operand) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" counts as an operand, and so does every argument after "--", even if it starts
    // with "-".
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      operand(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // The name ends at the first "=", so "--set=2" is looked up as "--set". Without an "=",
    // substr(0, npos) keeps the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const CommandOption* option = nullptr;
    // If a name appears twice in the table, the last entry wins.
    for (const CommandOption& candidate : options_table)
      if (candidate.name == name) option = &candidate;
    if (!option) throw UsageError("unknown option " + shown_argument(arg));
    if (!option->takes_value) {
      // A flag refuses any "=", even an empty one as in "--verbose=".
      if (equals != std::string_view::npos) throw UsageError(std::string(name) + " takes no value");
      option->take({});
      continue;
    }
    if (equals != std::string_view::npos) {
      // "--set=" hands an empty value to take, which then decides whether to accept it.
      option->take(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next argument becomes the value even if it starts with "-", so "--set -1" works.
      option->take(args[++i]);
    } else {
      throw UsageError(std::string(name) + " needs a value");
    }
  }
}

int parse_int_option(std::string_view option, std::string_view value, int low, int high) {
  int number = 0;
  // std::from_chars rejects a leading "+" or blank. A value that does not fit in an int gives
  // result_out_of_range.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The end check refuses trailing text: "12x" stops at "x" and fails.
  if (error != std::errc{} || end != value.data() + value.size() || number < low || number > high)
    throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + std::string(value) + "\"");
  return number;
}

double parse_double_option(std::string_view option, std::string_view value) {
  double number = 0.0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars also reads "inf" and "nan"; isfinite refuses them here.
  if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number))
    throw UsageError(std::string(option) + " takes a finite number, not \"" + std::string(value) + "\"");
  return number;
}

std::string shown_argument(std::string_view argument) {
  // Only bytes 0x20 to 0x7e count as printable. Tab, DEL and every byte from 0x80 up, including
  // UTF-8, send the argument to quoted_field.
  const bool printable = std::all_of(argument.begin(), argument.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7f;
  });
  return printable ? std::string(argument) : quoted_field(argument);
}

}  // namespace spme
