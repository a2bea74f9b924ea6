// The rules of a basis on their own: physical states, no repeats, mh
// decreasing within each shell wherever its orbits stand in the list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basis/basis.hpp"
#include "basis/validation.hpp"

namespace {

using spme::Orbit;

// The line of the first refused orbit (orbit i sits on line i + 1), or 0.
long refused_line(const std::vector<Orbit>& orbits) {
  try {
    spme::validate_basis(orbits, "test", [](std::size_t i) { return spme::BasisPlace{static_cast<long>(i) + 1, 0}; });
  } catch (const spme::BasisError& error) {
    return error.line();
  }
  return 0;
}

TEST(Validation, AcceptsPhysicalBasesWithEveryShellMhDecreasing) {
  EXPECT_EQ(refused_line({}), 0);
  // The sd shell as the example deck lists it, shells interleaved.
  EXPECT_EQ(refused_line({{1, 2, 3, 3}, {1, 2, 3, 2}, {1, 2, 3, 1}, {2, 0, 1, 1}, {1, 2, 2, 2}, {1, 2, 2, 1}}), 0);
  // A shell need not be contiguous nor complete; negative m with all
  // projections.
  EXPECT_EQ(refused_line({{1, 1, 2, 2}, {1, 0, 1, 1}, {1, 1, 2, 0}, {1, 1, 2, -1}, {2, 1, 2, 1}}), 0);
  // The same j in another n or l is another shell.
  EXPECT_EQ(refused_line({{1, 1, 2, 1}, {2, 1, 2, 2}, {1, 2, 2, 2}}), 0);
}

TEST(Validation, RefusesTheFirstOrbitThatBreaksARule) {
  struct Case {
    std::vector<Orbit> orbits;
    long line;
  };
  const std::vector<Case> cases = {
      {{{1, 0, 1, 1}, {0, 0, 1, 1}}, 2},                // n below 1
      {{{1, 0, 1, 1}, {1, 0, 1, 1}}, 2},                // repeated
      {{{1, 1, 2, 1}, {1, 1, 1, 1}, {1, 1, 2, 2}}, 3},  // mh rises in shell 0p3/2 across another shell
      {{{1, 1, 2, 2}, {1, 1, 2, 2}, {1, 1, 2, 3}}, 2},  // the repeat comes first
      {{{1, 3, 3, 4}}, 1},                              // mh above jh
      {{{1, 3, 3, -3}}, 1},                             // mh below 1 - jh
      {{{1, 3, 2, 1}}, 1},                              // jh below l
      {{{1, 0, 0, 0}}, 1},                              // j = -1/2
  };
  for (const Case& c : cases) EXPECT_EQ(refused_line(c.orbits), c.line);
}

TEST(Validation, DescribesOrbitsByTheirIntegersAndLabel) {
  EXPECT_EQ(spme::orbit_description({1, 2, 3, 2}), "1 2 3 2 (0d5/2 m=3/2)");
  EXPECT_EQ(spme::orbit_description({1, 1, 3, 2}), "1 1 3 2");
}

}  // namespace
