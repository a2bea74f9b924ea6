// Angular momentum Jx, Jy and spin Sx, Sy, Sz within one oscillator shell.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pass_one/angular_spin.hpp"
#include "support/fresh_thread.hpp"

namespace {

using spme::angular_spin_elements;
using spme::AngularSpinElements;
using spme::Orbit;
using spme::prepare;

struct Expected {
  int row;
  int column;
  double jx, jy, sx, sy, sz;
};

void expect_elements(const std::vector<Orbit>& orbits, bool sx_only, const std::vector<Expected>& expected) {
  for (int i = 1; i <= static_cast<int>(orbits.size()); ++i) {
    for (int j = 1; j <= i; ++j) {
      const AngularSpinElements e = angular_spin_elements(prepare(orbits[i - 1]), prepare(orbits[j - 1]), sx_only);
      Expected want{i, j, 0, 0, 0, 0, 0};
      for (const Expected& x : expected)
        if (x.row == i && x.column == j) want = x;
      SCOPED_TRACE(::testing::Message() << "element (" << i << "," << j << ")");
      EXPECT_NEAR(e.jx, want.jx, 1e-15);
      EXPECT_NEAR(e.jy, want.jy, 1e-15);
      EXPECT_NEAR(e.sx, want.sx, 1e-15);
      EXPECT_NEAR(e.sy, sx_only ? 0.0 : want.sy, 1e-15);
      EXPECT_NEAR(e.sz, sx_only ? 0.0 : want.sz, 1e-15);
    }
  }
}

const double r2 = std::sqrt(2.0);
const double r3 = std::sqrt(3.0);
const double r6 = std::sqrt(6.0);

TEST(AngularSpin, SingleSHalfState) {
  for (bool sx_only : {false, true}) expect_elements({{1, 0, 1, 1}}, sx_only, {{1, 1, 0.5, 0.5, 0.5, 0.5, -0.5}});
}

TEST(AngularSpin, PShellListedWithMDecreasing) {
  const std::vector<Orbit> shell = {{1, 1, 2, 2}, {1, 1, 2, 1}, {1, 1, 1, 1}};
  const std::vector<Expected> expected = {
      {1, 1, 0, 0, 0, 0, -0.5},
      {2, 1, r3 / 2, r3 / 2, 1 / (2 * r3), 1 / (2 * r3), 0},
      {2, 2, -1, 1, -1.0 / 3, 1.0 / 3, 1.0 / 6},
      {3, 1, 0, 0, -1 / r6, -1 / r6, 0},
      {3, 2, 0, 0, -r2 / 6, r2 / 6, r2 / 3},
      {3, 3, 0.5, -0.5, -1.0 / 6, 1.0 / 6, -1.0 / 6},
  };
  expect_elements(shell, false, expected);
  expect_elements(shell, true, expected);
}

TEST(AngularSpin, MIncreasingLosesTheRaisingStepButKeepsTheSpin) {
  // Jx, Jy and Sx only: the raising step now lies above the diagonal.
  const std::vector<Orbit> shell = {{1, 1, 2, 1}, {1, 1, 2, 2}, {1, 1, 1, 1}};
  expect_elements(shell, true,
                  {
                      {1, 1, -1, 1, -1.0 / 3, 0, 0},
                      {2, 1, 0, 0, 1 / (2 * r3), 0, 0},
                      {3, 1, 0, 0, -r2 / 6, 0, 0},
                      {3, 2, 0, 0, -1 / r6, 0, 0},
                      {3, 3, 0.5, -0.5, -1.0 / 6, 0, 0},
                  });
}

TEST(AngularSpin, DifferentShellsAreNotCoupled) {
  for (const Orbit other : {Orbit{2, 0, 1, 1}, Orbit{1, 1, 1, 1}}) {
    const AngularSpinElements e = angular_spin_elements(prepare(other), prepare({1, 0, 1, 1}), false);
    EXPECT_EQ(e.jx, 0.0);
    EXPECT_EQ(e.jy, 0.0);
    EXPECT_EQ(e.sx, 0.0);
    EXPECT_EQ(e.sy, 0.0);
    EXPECT_EQ(e.sz, 0.0);
  }
}

TEST(AngularSpin, SpinCouplesTheTwoJOfAShellButJDoesNot) {
  const AngularSpinElements e = angular_spin_elements(prepare({1, 1, 1, 1}), prepare({1, 1, 2, 1}), false);
  EXPECT_EQ(e.jx, 0.0);
  EXPECT_EQ(e.jy, 0.0);
  EXPECT_NEAR(e.sx, -r2 / 6, 1e-15);
  EXPECT_NEAR(e.sz, r2 / 3, 1e-15);
}

TEST(AngularSpin, NonPhysicalProjectionGivesNaN) {
  // mh = jh + 2: the square root of the raising step is of a negative number.
  const AngularSpinElements e = angular_spin_elements(prepare({1, 1, 2, 3}), prepare({1, 1, 2, 4}), false);
  EXPECT_TRUE(std::isnan(e.jx));
  EXPECT_TRUE(std::isnan(e.jy));
}

// The elements of a shell are remembered per thread by l, jh and mh of the
// two orbits. Whatever was asked before, every call gives the bits of a
// first call: the same pairs in two fresh threads, in opposite orders, give
// the same bits, non-physical orbits (NaN elements) included.
TEST(AngularSpin, RememberedElementsAreTheComputedOnes) {
  std::vector<Orbit> orbits;
  for (int l = 0; l <= 5; ++l)
    for (int jh = l - 1; jh <= l + 2; ++jh)
      for (int mh = -2; mh <= jh + 2; ++mh) orbits.push_back({1, l, jh, mh});
  const auto compute = [&](bool backwards, bool sx_only) {
    return spme::testing::in_fresh_thread(orbits.size() * orbits.size(), backwards, [&](std::size_t k) {
      const Orbit& row = orbits[k / orbits.size()];
      const Orbit& column = orbits[k % orbits.size()];
      const AngularSpinElements e = angular_spin_elements(prepare(row), prepare(column), sx_only);
      return std::array<std::uint64_t, 5>{std::bit_cast<std::uint64_t>(e.jx), std::bit_cast<std::uint64_t>(e.jy),
                                          std::bit_cast<std::uint64_t>(e.sx), std::bit_cast<std::uint64_t>(e.sy),
                                          std::bit_cast<std::uint64_t>(e.sz)};
    });
  };
  for (const bool sx_only : {false, true}) {
    SCOPED_TRACE(sx_only ? "Sx only" : "all ten");
    EXPECT_EQ(compute(true, sx_only), compute(false, sx_only));
  }
}

}  // namespace
