// The element-by-element comparison: how a pair of values is classed (equal,
// same value in other bytes, within the last printed digit, more), elements
// on one side only, sets of other orbits, and the tolerances.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "compare/listing_compare.hpp"

namespace {

using spme::compare_sides;
using spme::ComparedSet;
using spme::ComparedSide;
using spme::Comparison;
using spme::Entry;
using spme::OperatorSummary;
using spme::ReadListing;
using spme::Tolerance;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One listed matrix element: its row and column, the value that was read, and the text it was
// printed as. That text is what lets a byte difference (-0.0 against 0.0) be told apart from a
// value difference.
struct Element {
  int row;
  int column;
  double value;
  std::string text;
};

// The listing starts with no entries, and then entries and value_texts are appended in step, so
// index k in both describes the same element.
ReadListing listing(const std::string& label, const std::vector<Element>& elements) {
  ReadListing read{label, {}, 1};
  for (const Element& e : elements) {
    read.entries.push_back(Entry{e.row, e.column, e.value});
    read.value_texts.push_back(e.text);
  }
  return read;
}

// A side holding only set 1, with orbit_count given (3 by default) but no orbit list. Both sides
// built this way have the same count, so only their listings can differ.
ComparedSide one_set(std::vector<ReadListing> listings, int orbit_count = 3) {
  return {ComparedSet{.set = 1, .orbit_count = orbit_count, .orbits = std::nullopt, .listings = std::move(listings)}};
}

// Side A is named povel1.dat and side B tamu.dat. The expected lines show listing differences
// reported under the first name and orbit differences under the second.
Comparison compare(const ComparedSide& a, const ComparedSide& b, Tolerance tolerance = {}) {
  return compare_sides(a, b, "povel1.dat", "tamu.dat", tolerance);
}

// With 6 digits, a value written as 0.d1…d6 × 10^e has unit 10^(e-6). So 0.504627 has e=0 and unit
// 1e-6; 1.0 is 0.1×10^1 and has unit 1e-5; 12.3456 gives 1e-4; 0.1e-9 has e=-9 and unit 1e-15.
// Zero, NaN and infinity give 0, and the sign has no effect.
TEST(LastDigitUnit, IsTheUnitOfTheSixthDigitOfTheMantissa) {
  struct Case {
    double value;
    double unit;
  };
  const std::vector<Case> cases = {
      {0.504627, 1e-6}, {-0.504627, 1e-6}, {0.1, 1e-6}, {0.999999, 1e-6}, {1.0, 1e-5},
      {12.3456, 1e-4},  {0.1e-9, 1e-15},   {0.0, 0.0},  {nan, 0.0},       {inf, 0.0},
  };
  for (const Case& c : cases) {
    if (c.unit == 0.0) {
      EXPECT_EQ(spme::last_digit_unit(c.value, 6), 0.0) << c.value;
    } else {
      // The ratio is compared to 1 rather than using equality, because decimal units such as 1e-6
      // have no exact binary form.
      EXPECT_NEAR(spme::last_digit_unit(c.value, 6) / c.unit, 1.0, 1e-12) << c.value;
    }
  }
}

// With full_precision the unit is the spacing of doubles at that magnitude. In [0.5,1) doubles are
// 2^-53 apart, so 0.5 and 0.75 get 2^-53; in [1,2) they are 2^-52 apart; 2^-1000 gets 2^-1052.
// Zero, NaN and infinity give 0.
TEST(LastDigitUnit, AtFullPrecisionIsOneUnitInTheLastPlace) {
  struct Case {
    double value;
    double unit;
  };
  const std::vector<Case> cases = {
      {0.5, std::ldexp(1.0, -53)},
      {-0.5, std::ldexp(1.0, -53)},
      {0.75, std::ldexp(1.0, -53)},
      {1.0, std::ldexp(1.0, -52)},
      {1.5, std::ldexp(1.0, -52)},
      {0x1p-1000, std::ldexp(1.0, -1052)},
      {0.0, 0.0},
      {nan, 0.0},
      {-inf, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(spme::last_digit_unit(c.value, spme::full_precision), c.unit) << c.value;
  // Neighbouring doubles are one unit apart, within the last digit.
  const double a = 1.0 / 3.0;
  const Comparison one_apart = compare_sides(one_set({listing("SX", {{1, 1, a, "a"}})}),
                                             one_set({listing("SX", {{1, 1, std::nextafter(a, 1.0), "b"}})}), "x.csv",
                                             "x.csv", {}, spme::full_precision);
  // The sixth argument switches the classing from the default digit count to the full-precision
  // unit.
  ASSERT_EQ(one_apart.summaries.size(), 1u);
  EXPECT_EQ(one_apart.summaries[0].last_digit, 1);
  EXPECT_EQ(one_apart.summaries[0].more, 0);
}

// Each case compares a single element Y0 (2,1). The four classes exclude one another, so exactly
// one counter is 1 and compared is 1.
TEST(CompareSides, ClassesEachPairOfValues) {
  enum class Class { equal, other_bytes, last_digit, more };
  struct Case {
    Element a;
    Element b;
    Class expected;
    const char* line;  // the line shown, or "" for none
  };
  // 0.504627 against 0.504628 differ by one sixth-digit unit (last_digit), and against 0.504629 by
  // two units (more). NaN matches NaN and infinity matches itself, even though == would call two
  // NaNs unequal. A change of sign is always more here.
  const std::vector<Case> cases = {
      {{2, 1, 0.504627, " 0.504627E+00"}, {2, 1, 0.504627, " 0.504627E+00"}, Class::equal, ""},
      {{2, 1, -0.0, "-0.000000E+00"},
       {2, 1, 0.0, " 0.000000E+00"},
       Class::other_bytes,
       "povel1.dat: set 1 Y0 (2,1): \"-0.000000E+00\" vs \" 0.000000E+00\": same value, other bytes"},
      {{2, 1, 0.504627, " 0.504627E+00"},
       {2, 1, 0.504628, " 0.504628E+00"},
       Class::last_digit,
       "povel1.dat: set 1 Y0 (2,1): 0.504627 vs 0.504628"},
      // Across a power of ten the coarser digit counts.
      {{2, 1, 0.999999, " 0.999999E+00"},
       {2, 1, 1.0, " 0.100000E+01"},
       Class::last_digit,
       "povel1.dat: set 1 Y0 (2,1): 0.999999 vs 1"},
      {{2, 1, 0.504627, " 0.504627E+00"},
       {2, 1, 0.504629, " 0.504629E+00"},
       Class::more,
       "povel1.dat: set 1 Y0 (2,1): 0.504627 vs 0.504629"},
      {{2, 1, 0.30868, " 0.308680E+00"},
       {2, 1, -0.30868, "-0.308680E+00"},
       Class::more,
       "povel1.dat: set 1 Y0 (2,1): 0.30868 vs -0.30868"},
      {{2, 1, nan, "          NaN"}, {2, 1, nan, "          NaN"}, Class::equal, ""},
      {{2, 1, nan, "          NaN"},
       {2, 1, 0.5, " 0.500000E+00"},
       Class::more,
       "povel1.dat: set 1 Y0 (2,1): NaN vs 0.5"},
      {{2, 1, inf, "     Infinity"}, {2, 1, inf, "     Infinity"}, Class::equal, ""},
      {{2, 1, inf, "     Infinity"},
       {2, 1, -inf, "    -Infinity"},
       Class::more,
       "povel1.dat: set 1 Y0 (2,1): Infinity vs -Infinity"},
  };
  for (const Case& c : cases) {
    const Comparison result = compare(one_set({listing("Y0", {c.a})}), one_set({listing("Y0", {c.b})}));
    SCOPED_TRACE(c.a.text + " vs " + c.b.text);
    ASSERT_EQ(result.summaries.size(), 1u);
    const OperatorSummary& s = result.summaries.front();
    EXPECT_EQ(s.compared, 1);
    EXPECT_EQ(s.equal, c.expected == Class::equal ? 1 : 0);
    EXPECT_EQ(s.other_bytes, c.expected == Class::other_bytes ? 1 : 0);
    EXPECT_EQ(s.last_digit, c.expected == Class::last_digit ? 1 : 0);
    EXPECT_EQ(s.more, c.expected == Class::more ? 1 : 0);
    // A difference of bytes alone is shown but is no difference.
    EXPECT_EQ(result.differs, c.expected == Class::last_digit || c.expected == Class::more);
    // An empty expected line means the pair prints nothing. Printed lines show values in shortest
    // form (0.999999 vs 1). Only other_bytes quotes the two printed texts, since their values are
    // the same.
    if (std::string(c.line).empty()) {
      EXPECT_TRUE(result.lines.empty());
    } else {
      EXPECT_EQ(result.lines, std::vector<std::string>{c.line});
    }
  }
}

TEST(CompareSides, ToleranceHidesTheDifferencesWithinItAndCountsThem) {
  // In units of the sixth digit, (2,1) differs by 1, (1,1) by 2 and (3,3) by 100 (1e-4 against a
  // unit of 1e-6). Digit tolerances of 1, 2 and 100 therefore hide one, two and three differences.
  const ComparedSide a = one_set({listing("Y0", {{1, 1, 0.504627, ""}, {2, 1, 0.25, ""}, {3, 3, 0.1, ""}})});
  const ComparedSide b = one_set({listing("Y0", {{1, 1, 0.504629, ""}, {2, 1, 0.250001, ""}, {3, 3, 0.1001, ""}})});
  struct Case {
    Tolerance tolerance;
    long tolerated;
    std::size_t lines;
  };
  const std::vector<Case> cases = {
      {{}, 0, 3},
      {{Tolerance::Kind::digits, 1}, 1, 2},
      {{Tolerance::Kind::digits, 2}, 2, 1},
      {{Tolerance::Kind::digits, 100}, 3, 0},
      {{Tolerance::Kind::relative, 5e-6}, 2, 1},  // 4.0e-6 and 4.0e-6 within, 1e-3 not
      {{Tolerance::Kind::relative, 1e-3}, 3, 0},
  };
  for (const Case& c : cases) {
    const Comparison result = compare(a, b, c.tolerance);
    SCOPED_TRACE(c.tolerance.amount);
    // A tolerance changes only tolerated, the printed lines and differs. The class counts stay as
    // they are without one, and with the empty tolerance even the one-unit difference prints a
    // line.
    EXPECT_EQ(result.summaries.front().tolerated, c.tolerated);
    EXPECT_EQ(result.summaries.front().last_digit, 1);  // (2,1) only: one unit
    EXPECT_EQ(result.summaries.front().more, 2);
    EXPECT_EQ(result.lines.size(), c.lines);
    EXPECT_EQ(result.differs, c.lines > 0);
  }
}

TEST(CompareSides, ElementsAndListingsOnOneSideOnlyAreDifferencesInTheirPlace) {
  // Elements are matched by (row, column) within listings of the same label. On A, (1,1) and (3,1)
  // have no partner; on B, (2,1) has none; (2,2) is compared and found equal. JX exists on B only.
  const ComparedSide a = one_set({listing("Y0", {{1, 1, 0.5, "a"}, {2, 2, 0.25, "b"}, {3, 1, 0.125, "c"}})});
  const ComparedSide b =
      one_set({listing("Y0", {{2, 1, 0.75, "d"}, {2, 2, 0.25, "b"}}), listing("JX", {{3, 3, 1.5, "e"}})});
  const Comparison result = compare(a, b);
  EXPECT_TRUE(result.differs);
  // Lines come in row-then-column order within a listing, and a listing found only on B comes
  // after the listings of A.
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              "povel1.dat: set 1 Y0 (1,1): 0.5 only in A",
                              "povel1.dat: set 1 Y0 (2,1): 0.75 only in B",
                              "povel1.dat: set 1 Y0 (3,1): 0.125 only in A",
                              "povel1.dat: set 1 JX (3,3): 1.5 only in B",
                          }));
  // There is one summary per label, in the same order as the lines.
  ASSERT_EQ(result.summaries.size(), 2u);
  EXPECT_EQ(result.summaries[0].label, "Y0");
  EXPECT_EQ(result.summaries[0].compared, 1);
  EXPECT_EQ(result.summaries[0].equal, 1);
  EXPECT_EQ(result.summaries[0].only_a, 2);
  EXPECT_EQ(result.summaries[0].only_b, 1);
  EXPECT_EQ(result.summaries[1].label, "JX");
  EXPECT_EQ(result.summaries[1].only_b, 1);
}

TEST(CompareSides, SetsOfOtherOrbitsAreDifferences) {
  using spme::Orbit;
  // The members of each Orbit are printed in the order n, l, jh and mh, as the diagnostic below
  // shows.
  const std::vector<Orbit> orbits = {{1, 1, 2, 2}, {1, 1, 2, 1}};
  ComparedSide a = {ComparedSet{.set = 2, .orbit_count = 2, .orbits = orbits, .listings = {}}};
  ComparedSide b = a;
  EXPECT_FALSE(compare(a, b).differs);

  (*b[0].orbits)[1].mh = -1;
  EXPECT_EQ(compare(a, b).lines, std::vector<std::string>{"tamu.dat: set 2 orbit 2: n l jh mh = 1 1 2 1 vs 1 1 2 -1"});

  // When the orbit counts differ, only the count line is printed, with no line per orbit.
  b[0].orbits->pop_back();
  b[0].orbit_count = 1;
  EXPECT_EQ(compare(a, b).lines, std::vector<std::string>{"tamu.dat: set 2: 2 orbits vs 1"});
  // A set missing on one side has no orbit there.
  EXPECT_EQ(compare(a, {}).lines, std::vector<std::string>{"tamu.dat: set 2: 2 orbits vs 0"});
  // Unknown counts (a pass-two file without its deck) are not compared.
  a[0].orbit_count.reset();
  a[0].orbits.reset();
  EXPECT_FALSE(compare(a, {}).differs);
}

}  // namespace
