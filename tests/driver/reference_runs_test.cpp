// Every reference run, byte for byte: the decks of a folder go into a scratch
// directory, spme runs there, and both listing files must equal the stored
// ones exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

std::vector<std::string> reference_cases() {
  std::vector<std::string> names;
  for (const fs::path& folder : deck_folders({reference_runs})) names.push_back(folder.filename().string());
  return names;
}

// Empty when equal; otherwise the first differing line of both texts.
std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  std::istringstream e(expected);
  std::istringstream a(actual);
  std::string expected_line;
  std::string actual_line;
  for (int line = 1;; ++line) {
    const bool more_expected = static_cast<bool>(std::getline(e, expected_line));
    const bool more_actual = static_cast<bool>(std::getline(a, actual_line));
    if (!more_expected && !more_actual) return "the files differ in their line terminators";
    if (!more_expected || !more_actual || expected_line != actual_line) {
      return "line " + std::to_string(line) +
             "\n  expected: " + (more_expected ? "[" + expected_line + "]" : "<end of file>") +
             "\n  actual:   " + (more_actual ? "[" + actual_line + "]" : "<end of file>");
    }
  }
}

class ReferenceRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceRun, ListingsMatchByteForByte) {
  const fs::path folder = reference_runs / GetParam();
  ScratchDir dir;
  copy_decks(folder, dir.path());

  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  for (const char* listing : {"povel1.dat", "povel2.dat"}) {
    const std::string difference = first_difference(read_file(folder / listing), read_file(dir / listing));
    EXPECT_EQ(difference, "") << listing << " differs at " << difference;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, ReferenceRun, ::testing::ValuesIn(reference_cases()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace spme::testing
