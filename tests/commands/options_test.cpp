// The option parser of the subcommands: values after "=" or as the next
// argument, operands in order, "--" ending the options, and every misuse a
// UsageError that names the option.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/options.hpp"

namespace {

using spme::CommandOption;
using spme::UsageError;

// What a parse saw, in order: "name=value" for options, "operand" for the rest.
std::vector<std::string> parse(std::vector<std::string_view> args) {
  std::vector<std::string> seen;
  const auto taker = [&](std::string_view name) {
    return [&seen, name](std::string_view value) { seen.push_back(std::string(name) + "=" + std::string(value)); };
  };
  const std::vector<CommandOption> options_table = {
      {"--set", true, taker("--set")},
      {"--force", false, taker("--force")},
  };
  spme::parse_options(args, options_table, [&](std::string_view operand) { seen.push_back(std::string(operand)); });
  return seen;
}

TEST(ParseOptions, TakesValuesOperandsAndFlagsInOrder) {
  struct Case {
    std::vector<std::string_view> args;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"dir"}, {"dir"}},
      {{"--set", "2", "dir"}, {"--set=2", "dir"}},
      {{"--set=2"}, {"--set=2"}},
      {{"--set="}, {"--set="}},
      {{"a", "--force", "b"}, {"a", "--force=", "b"}},
      {{"--set", "--force"}, {"--set=--force"}},  // a value may look like an option
      {{"--", "--force", "-x"}, {"--force", "-x"}},
      {{"-"}, {"-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.args), c.seen) << c.args.size();
}

TEST(ParseOptions, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string_view> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--sett", "2"}, "unknown option --sett"},
      {{"-s"}, "unknown option -s"},
      // No escape sequence of an argument reaches the terminal.
      {{"--x\x1b[2J"}, "unknown option \"--x\\x1b[2J\""},
      {{"--set"}, "--set needs a value"},
      {{"--force=yes"}, "--force takes no value"},
  };
  for (const Case& c : cases) {
    try {
      parse(c.args);
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ParseNumbers, TakeTheWholeTextWithinItsRange) {
  EXPECT_EQ(spme::parse_int_option("--set", "4", 1, 4), 4);
  EXPECT_EQ(spme::parse_double_option("--threshold", "1e-12"), 1e-12);
  for (const char* bad : {"", "0", "5", "2x", " 2", "+2", "2.0"})
    EXPECT_THROW(spme::parse_int_option("--set", bad, 1, 4), UsageError) << '"' << bad << '"';
  for (const char* bad : {"", "x", "1e-12x", "nan", "inf", "1e999"})
    EXPECT_THROW(spme::parse_double_option("--threshold", bad), UsageError) << '"' << bad << '"';
  try {
    spme::parse_int_option("--threads", "zero", 1, 64);
  } catch (const UsageError& error) {
    EXPECT_EQ(std::string(error.what()), "--threads takes a whole number from 1 to 64, not \"zero\"");
  }
}

}  // namespace
