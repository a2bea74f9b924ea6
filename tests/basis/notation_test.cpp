// The basis notation: what each form of shell expands to and in which
// order, and for every malformed operand the column of the offending
// character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basis/basis.hpp"
#include "core/orbit_label.hpp"

namespace {

using spme::BasisError;
using spme::Orbit;
using spme::parse_basis_notation;
using spme::Projections;

// Orbits as labels, one string, for readable comparisons.
std::string labels(const std::vector<Orbit>& orbits) {
  std::string text;
  for (const Orbit& orbit : orbits) {
    if (!text.empty()) text.append(", ");
    text.append(spme::orbit_label(orbit));
  }
  return text;
}

struct ValidCase {
  const char* notation;
  Projections projections;
  const char* orbits;
};

TEST(Notation, ExpandsShellsInTheOrderGivenWithMhDecreasing) {
  const auto positive = Projections::positive;
  const auto all = Projections::all;
  const std::vector<ValidCase> cases = {
      {"0s1/2", positive, "0s1/2 m=1/2"},
      {"0s", all, "0s1/2 m=1/2, 0s1/2 m=-1/2"},
      {"0p3/2 0p1/2", positive, "0p3/2 m=3/2, 0p3/2 m=1/2, 0p1/2 m=1/2"},
      // Without j: j = l + 1/2 first.
      {"0p", positive, "0p3/2 m=3/2, 0p3/2 m=1/2, 0p1/2 m=1/2"},
      {"0p", all, "0p3/2 m=3/2, 0p3/2 m=1/2, 0p3/2 m=-1/2, 0p3/2 m=-3/2, 0p1/2 m=1/2, 0p1/2 m=-1/2"},
      // Shells as given, not sorted.
      {"0p1/2 0p3/2", positive, "0p1/2 m=1/2, 0p3/2 m=3/2, 0p3/2 m=1/2"},
      // Run together, with and without j; commas and tabs separate too.
      {"1s0d", positive, "1s1/2 m=1/2, 0d5/2 m=5/2, 0d5/2 m=3/2, 0d5/2 m=1/2, 0d3/2 m=3/2, 0d3/2 m=1/2"},
      {"0d5/21s1/2", positive, "0d5/2 m=5/2, 0d5/2 m=3/2, 0d5/2 m=1/2, 1s1/2 m=1/2"},
      {" 0d5/2,1s1/2\t0d3/2 ", positive,
       "0d5/2 m=5/2, 0d5/2 m=3/2, 0d5/2 m=1/2, 1s1/2 m=1/2, 0d3/2 m=3/2, 0d3/2 m=1/2"},
      {"0p1s", positive, "0p3/2 m=3/2, 0p3/2 m=1/2, 0p1/2 m=1/2, 1s1/2 m=1/2"},
      // Letters beyond f skip j: g h i k.
      {"0k15/2", positive,
       "0k15/2 m=15/2, 0k15/2 m=13/2, 0k15/2 m=11/2, 0k15/2 m=9/2, 0k15/2 m=7/2, 0k15/2 m=5/2, 0k15/2 m=3/2, "
       "0k15/2 m=1/2"},
      {"12s1/2", positive, "12s1/2 m=1/2"},
      // Oscillator shells: l decreasing, j = l + 1/2 first.
      {"N=0", positive, "0s1/2 m=1/2"},
      {"N=1", positive, "0p3/2 m=3/2, 0p3/2 m=1/2, 0p1/2 m=1/2"},
      {"N=2", positive, "0d5/2 m=5/2, 0d5/2 m=3/2, 0d5/2 m=1/2, 0d3/2 m=3/2, 0d3/2 m=1/2, 1s1/2 m=1/2"},
      {"N<=1", all,
       "0s1/2 m=1/2, 0s1/2 m=-1/2, 0p3/2 m=3/2, 0p3/2 m=1/2, 0p3/2 m=-1/2, 0p3/2 m=-3/2, 0p1/2 m=1/2, "
       "0p1/2 m=-1/2"},
      {"N=0 0p1/2", positive, "0s1/2 m=1/2, 0p1/2 m=1/2"},
  };
  for (const ValidCase& c : cases)
    EXPECT_EQ(labels(parse_basis_notation(c.notation, c.projections)), c.orbits) << c.notation;
}

// An oscillator shell N holds (N + 1)(N + 2) states with spin: the shells
// N <= K hold (K + 1)(K + 2)(K + 3)/3, half of them with m > 0.
TEST(Notation, OscillatorShellsHoldEveryStateOfTheirEnergy) {
  for (int k = 0; k <= 12; ++k) {
    const std::size_t states = static_cast<std::size_t>((k + 1) * (k + 2) * (k + 3) / 3);
    const std::string notation = "N<=" + std::to_string(k);
    EXPECT_EQ(parse_basis_notation(notation, Projections::all).size(), states) << notation;
    EXPECT_EQ(parse_basis_notation(notation, Projections::positive).size(), states / 2) << notation;
    for (const Orbit& orbit : parse_basis_notation("N=" + std::to_string(k), Projections::positive))
      EXPECT_EQ(2 * (orbit.n - 1) + orbit.l, k);
  }
}

struct InvalidCase {
  const char* notation;
  int column;
  const char* problem;  // a part of the message
};

TEST(Notation, RefusesMalformedShellsAtTheOffendingColumn) {
  const std::vector<InvalidCase> cases = {
      {"", 1, "names no shell"},
      {"   ", 1, "names no shell"},
      {"0p 0e", 5, "unknown orbital letter 'e'"},
      {"0j", 2, "skip j"},
      {"0P", 2, "unknown orbital letter 'P'"},
      {"p", 1, "a shell (as in 0p3/2) or N=K expected, found 'p'"},
      {"0", 2, "orbital letter expected"},
      {"0 p", 2, "orbital letter expected"},
      {"0p3", 4, "orbital letter expected after the radial number, as in 0p (j is written over 2, as in 0p3/2)"},
      {"0p5/2", 3, "j = 5/2 does not couple l = 1"},
      {"0s3/2", 3, "s takes 1/2)"},
      {"0d2/2", 3, "not half an odd number"},
      {"0p3/4", 4, "over 2"},
      {"0p3/", 4, "over 2"},
      {"0p3/2 0p3/2", 7, "given twice, first at column 1"},
      {"0p 0p1/2", 4, "given twice, first at column 1"},
      {"N=1 0p", 5, "given twice"},
      {"N", 2, "N=K or N<=K"},
      {"N<3", 2, "N=K or N<=K"},
      {"N=", 3, "oscillator number expected, found the end"},
      {"N=x", 3, "oscillator number expected, found 'x'"},
      {"N<=101", 4, "oscillator number 101 is beyond 100"},
      {"101s", 1, "radial number 101 is beyond 100"},
      {"99999999999s", 1, "beyond 100"},
      // A repeated large shell stops at its first repeated orbit.
      {"N<=100 N<=100", 8, "orbit 1 0 1 1 (0s1/2 m=1/2): given twice, first at column 1"},
      {"0p;0s", 3, "found ';'"},
      {"0p\x01", 3, "found '\\x01' in \"0p\\x01\""},
  };
  for (const InvalidCase& c : cases) {
    try {
      parse_basis_notation(c.notation, Projections::positive);
      ADD_FAILURE() << "accepted \"" << c.notation << '"';
    } catch (const BasisError& error) {
      EXPECT_EQ(error.source(), "basis") << c.notation;
      EXPECT_EQ(error.line(), 1) << c.notation;
      EXPECT_EQ(error.column(), c.column) << c.notation << ": " << error.what();
      const std::string what = error.what();
      EXPECT_NE(what.find(c.problem), std::string::npos) << c.notation << ": " << what;
      // The operand is quoted, the message is one line.
      EXPECT_NE(what.find(" in \""), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(Notation, SaysWhereInTheOneLineDiagnostic) {
  try {
    parse_basis_notation("0p 0e", Projections::positive);
    FAIL();
  } catch (const BasisError& error) {
    EXPECT_STREQ(error.what(), "basis:1:5: unknown orbital letter 'e' in \"0p 0e\"");
  }
}

TEST(Projections, AreNamedPositiveOrAll) {
  EXPECT_EQ(spme::projections_named("positive"), Projections::positive);
  EXPECT_EQ(spme::projections_named("all"), Projections::all);
  EXPECT_EQ(spme::projections_named("Positive"), std::nullopt);
  EXPECT_EQ(spme::projections_named(""), std::nullopt);
}

}  // namespace
