// Basis files: both ways of writing an orbit, values, comments and blank
// lines, and a diagnostic at file, line and column for every bad line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basis/basis.hpp"
#include "support/test_support.hpp"

namespace spme::testing {
namespace {

TEST(BasisFile, ReadsIntegersAndLabelsWithValuesCommentsAndBlankLines) {
  ScratchDir dir;
  const auto path = (dir / "basis.txt").string();
  // Exercises comments (whole-line and trailing), a blank line, a CRLF ending, tab indentation and
  // a last line with no newline, mixing the integer form and the label form.
  write_file(path,
             "# the sd shell\n"
             "1 2 3 3   -3.9257\n"
             "\n"
             "  0d5/2 m=3/2 -3.9257  # a label, n from 0\n"
             "1 2 3 1\r\n"
             "\t1s1/2   m=1/2\n"
             "1 2 2 2 1.6497\n"
             "1 2 2 1 1e0");
  // A label's radial number counts from 0 and the integers count from 1; jh is j + 1/2 and mh is m
  // + 1/2. So "0d5/2 m=3/2" reads as {1, 2, 3, 2}, and "1s1/2 m=1/2" as {2, 0, 1, 1}.
  const std::vector<spme::BasisEntry> entries = spme::read_basis_entries(path);
  ASSERT_EQ(entries.size(), 6u);
  const std::vector<spme::Orbit> expected = {{1, 2, 3, 3}, {1, 2, 3, 2}, {1, 2, 3, 1},
                                             {2, 0, 1, 1}, {1, 2, 2, 2}, {1, 2, 2, 1}};
  const std::vector<long> lines = {2, 4, 5, 6, 7, 8};
  // An orbit given without a value has nullopt rather than 0.0, and "1e0" shows that exponent
  // notation is accepted.
  const std::vector<std::optional<double>> values = {-3.9257, -3.9257, std::nullopt, std::nullopt, 1.6497, 1.0};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const spme::Orbit& orbit = entries[i].orbit;
    EXPECT_EQ(std::vector<int>({orbit.n, orbit.l, orbit.jh, orbit.mh}),
              std::vector<int>({expected[i].n, expected[i].l, expected[i].jh, expected[i].mh}))
        << i;
    EXPECT_EQ(entries[i].line, lines[i]) << i;
    EXPECT_EQ(entries[i].value, values[i]) << i;
  }
  // read_basis_file returns as many orbits as read_basis_entries finds in the same file.
  EXPECT_EQ(spme::read_basis_file(path).size(), 6u);
}

// A file holding only comments, blank lines and whitespace lines yields an empty basis, not an
// error.
TEST(BasisFile, WithoutOrbitsIsAnEmptyBasis) {
  ScratchDir dir;
  write_file(dir / "empty.txt", "# nothing yet\n\n   \n");
  EXPECT_TRUE(spme::read_basis_file((dir / "empty.txt").string()).empty());
}

struct BadFile {
  const char* text;
  long line;
  int column;  // 0: the orbit as a whole
  const char* problem;
};

// Columns count from 1. A missing field is reported one past the end of the line, as with "1 1 2"
// at column 6. Rule violations found after parsing carry column 0.
TEST(BasisFile, RefusesABadLineAtItsLineAndColumn) {
  const std::vector<BadFile> cases = {
      {"1 1 2 2\n1 1 2\n", 2, 6, "mh expected"},
      {"1 1 x 2\n", 1, 5, "jh is not a whole number: \"x\""},
      {"1 1 2 2 abc\n", 1, 9, "the orbit value is not a finite number: \"abc\""},
      {"1 1 2 2 inf\n", 1, 9, "not a finite number"},
      {"1 1 2 2 1.0 7\n", 1, 13, "unexpected \"7\""},
      {"0p3/2\n", 1, 6, "m=M expected"},
      {"0p m=1/2\n", 1, 3, "gives j"},
      {"0p3/2 m=5/2\n", 1, 7, "m lies beyond j"},
      {"0p3/2 m=-5/2\n", 1, 7, "m lies beyond j"},
      {"0p3/2 m=1\n", 1, 10, "over 2"},
      {"0p3/2 n=1/2\n", 1, 7, "m=M expected"},
      {"# fine\n   0e1/2 m=1/2\n", 2, 5, "unknown orbital letter 'e'"},
      {"0p3/2 m=1/2 x\n", 1, 13, "not a finite number"},
      // Validation: named at the line, for the orbit as a whole.
      {"0 1 2 2\n", 1, 0, "n counts from 1"},
      {"1 -1 0 1\n", 1, 0, "l is negative"},
      {"1 1 3 2\n", 1, 0, "jh is neither l nor l + 1"},
      {"1 0 0 0\n", 1, 0, "jh is neither"},
      {"1 1 2 3\n", 1, 0, "mh lies outside 1 - jh .. jh"},
      {"1 1 2 -2\n", 1, 0, "mh lies outside"},
      {"1 1 2 2\n\n0p3/2 m=3/2\n", 3, 0, "given twice, first at line 1"},
      {"1 1 2 1\n1 1 2 2\n", 2, 0, "mh increases within its shell after line 1"},
      {"1 1 2 2\n1 1 1 1\n1 1 2 1\n1 1 2 -1\n1 1 2 0\n", 5, 0, "mh increases within its shell after line 4"},
  };
  for (const BadFile& c : cases) {
    // Each case gets its own directory, so no file is left over from an earlier case.
    ScratchDir dir;
    const auto path = (dir / "basis.txt").string();
    write_file(path, c.text);
    try {
      spme::read_basis_file(path);
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const BasisError& error) {
      EXPECT_EQ(error.source(), path) << c.text;
      EXPECT_EQ(error.line(), c.line) << c.text << error.what();
      EXPECT_EQ(error.column(), c.column) << c.text << error.what();
      // Only a part of the message is compared, so its wording around the problem may vary.
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
  }
}

TEST(BasisFile, NamesTheOrbitItRefuses) {
  ScratchDir dir;
  const auto path = (dir / "basis.txt").string();
  write_file(path, "1 1 2 1\n1 1 2 2\n");
  try {
    spme::read_basis_file(path);
    FAIL();
  } catch (const BasisError& error) {
    // With column 0 the prefix is path:line only. It is followed by the orbit's integers and
    // label, the rule that was broken, and a hint about the consequence.
    EXPECT_EQ(std::string(error.what()),
              path +
                  ":2: orbit 1 1 2 2 (0p3/2 m=3/2): mh increases within its shell after line 1; list each "
                  "shell with mh decreasing, or its Jx/Jy elements are lost");
  }
}

TEST(BasisFile, ThatCannotBeReadIsNamed) {
  ScratchDir dir;
  // A missing file and a directory both fail as unreadable, and the error's source is the path
  // that was given.
  for (const auto& path : {(dir / "missing.txt").string(), dir.path().string()}) {
    try {
      spme::read_basis_file(path);
      ADD_FAILURE() << path;
    } catch (const BasisError& error) {
      EXPECT_EQ(error.source(), path);
      EXPECT_NE(std::string(error.what()).find("cannot read"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace spme::testing
