// Quadrupole components r^2 Y(2, mu) between oscillator orbits, checked
// against closed forms. c = sqrt(5 / (16 pi)) with the block's own pi.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "algebra/cleb.hpp"
#include "pass_one/quadrupole.hpp"
#include "support/fresh_thread.hpp"

namespace {

using spme::Orbit;
using spme::prepare;
using spme::quadrupole_elements;
using spme::QuadrupoleElements;

const double c = std::sqrt(5.0 / (16.0 * 3.14159265));
const double tolerance = 1e-14;

struct Expected {
  int row;
  int column;
  double y0, y1, y3, y2, y4;
};

// Runs the block over the lower triangle of `orbits` and compares every
// element with `expected`; pairs not listed must give zeros.
void expect_elements(const std::vector<Orbit>& orbits, bool phase, const std::vector<Expected>& expected,
                     double tolerance = ::tolerance) {
  for (int i = 1; i <= static_cast<int>(orbits.size()); ++i) {
    for (int j = 1; j <= i; ++j) {
      const QuadrupoleElements q = quadrupole_elements(prepare(orbits[i - 1]), prepare(orbits[j - 1]), phase);
      Expected want{i, j, 0, 0, 0, 0, 0};
      for (const Expected& e : expected)
        if (e.row == i && e.column == j) want = e;
      SCOPED_TRACE(::testing::Message() << "element (" << i << "," << j << ")");
      EXPECT_NEAR(q.y0, want.y0, tolerance);
      EXPECT_NEAR(q.y1, want.y1, tolerance);
      EXPECT_NEAR(q.y3, want.y3, tolerance);
      EXPECT_NEAR(q.y2, want.y2, tolerance);
      EXPECT_NEAR(q.y4, want.y4, tolerance);
    }
  }
}

TEST(Quadrupole, TwoSpinHalfStatesCannotCoupleToRankTwo) { expect_elements({{1, 0, 1, 1}}, false, {}); }

TEST(Quadrupole, PShellInBothPhaseConventions) {
  const std::vector<Orbit> shell = {{1, 1, 2, 2}, {1, 1, 2, 1}, {1, 1, 1, 1}};
  const std::vector<Expected> expected = {
      {1, 1, -c, 0, 0, 0, 0},
      {2, 1, 0, -c / std::sqrt(2.0), -c / std::sqrt(2.0), c / std::sqrt(2.0), c / std::sqrt(2.0)},
      {2, 2, c, 0, 0, 0, 0},
      {3, 1, 0, -c / 2, -c / 2, -c, -c},
      {3, 2, std::sqrt(2.0) * c, std::sqrt(3.0) / 2 * c, -std::sqrt(3.0) / 2 * c, 0, 0},
  };
  expect_elements(shell, false, expected);
  expect_elements(shell, true, expected);  // one n: the radial phase is +1
}

TEST(Quadrupole, RadialPhaseFlipsOddDifferencesOfN) {
  const std::vector<Orbit> orbits = {{1, 2, 3, 1}, {2, 0, 1, 1}};
  const double off_diagonal_y1 = -(2.0 / std::sqrt(5.0)) * c;
  const Expected diagonal{1, 1, 8.0 / 5.0 * c, 0, 0, 0, 0};
  const Expected lower{2, 1, std::sqrt(24.0 / 5.0) * c, off_diagonal_y1, off_diagonal_y1, 0, 0};
  expect_elements(orbits, false, {diagonal, lower});
  expect_elements(orbits, true, {diagonal, {2, 1, -lower.y0, -lower.y1, -lower.y3, 0, 0}});
}

TEST(Quadrupole, MixedParityUsesTheOddRadialSum) {
  const std::vector<Orbit> orbits = {{1, 1, 2, 1}, {1, 0, 1, 1}};
  for (bool phase : {false, true}) {
    expect_elements(orbits, phase,
                    {{1, 1, c, 0, 0, 0, 0}, {2, 1, 0.328749037021, 0.201316848533, -0.201316848533, 0, 0}}, 1e-12);
  }
}

TEST(Quadrupole, RadialSelectionRulesGiveZero) {
  // |l1 - l2| = 4, then oscillator quanta 2 and 6: r^2 connects neither.
  const Orbit pairs[][2] = {{{1, 4, 5, 1}, {1, 0, 1, 1}}, {{3, 2, 3, 1}, {1, 2, 3, 1}}};
  for (const auto& pair : pairs) {
    const QuadrupoleElements q = quadrupole_elements(prepare(pair[0]), prepare(pair[1]), false);
    EXPECT_EQ(q.y0, 0.0);
    EXPECT_EQ(q.y1, 0.0);
    EXPECT_EQ(q.y3, 0.0);
    EXPECT_EQ(q.y2, 0.0);
    EXPECT_EQ(q.y4, 0.0);
  }
}

// The block skips the couplings of a pair whose radial factor F is a zero,
// on the ground that the couplings it would multiply are finite. This checks
// that ground for every coupling to rank 2 that orbits with jh and mh of two
// columns (-9 to 99) can ask for: cleb(j1, m1, j2, m2, 2, mu) with each j
// and |m| equal to some jh - 1/2 or mh - 1/2. Calls whose projections do not
// add up to mu are +0.0 by the first selection rule and not enumerated.
TEST(Quadrupole, EveryRankTwoCouplingOfDeckOrbitsIsFinite) {
  const auto deck_projection = [](double m) {
    const double mh = std::fabs(m) + 0.5;
    return mh >= -9 && mh <= 99;
  };
  long general = 0;
  for (int jh1 = -9; jh1 <= 99; ++jh1) {
    for (int jh2 = -9; jh2 <= 99; ++jh2) {
      for (int mh1 = -9; mh1 <= 99; ++mh1) {
        for (const double sign : {1.0, -1.0}) {
          const double m1 = sign * (mh1 - 0.5);
          for (int mu = 0; mu <= 2; ++mu) {
            const double m2 = mu - m1;
            if (!deck_projection(m2)) continue;
            const double value = spme::cleb(jh1 - 0.5, m1, jh2 - 0.5, m2, 2.0, mu);
            if (value != 0.0) ++general;
            ASSERT_TRUE(std::isfinite(value))
                << "cleb(" << jh1 - 0.5 << ", " << m1 << ", " << jh2 - 0.5 << ", " << m2 << ", 2, " << mu << ")";
          }
        }
      }
    }
  }
  EXPECT_GT(general, 10000);
}

// A zero radial factor R skips the couplings only while the geometric factor
// is a number: with jh(row) jh(column) < 0 it is not, F = R (C0 G) is NaN,
// and so is every element.
TEST(Quadrupole, ZeroRadialFactorTimesNaNGeometryIsNaN) {
  const Orbit row{1, 4, 5, 1};
  const Orbit column{1, 0, -1, 1};  // |l1 - l2| = 4: R = 0; jh product -5
  const QuadrupoleElements q = quadrupole_elements(prepare(row), prepare(column), false);
  EXPECT_TRUE(std::isnan(q.y0));
  EXPECT_TRUE(std::isnan(q.y1));
  EXPECT_TRUE(std::isnan(q.y3));
  EXPECT_TRUE(std::isnan(q.y2));
  EXPECT_TRUE(std::isnan(q.y4));
}

// An orbit with n = 0 gives a NaN radial factor (gam rejects its
// arguments): its elements are NaN, not skipped.
TEST(Quadrupole, NaNRadialFactorGivesNaNElements) {
  const Orbit orbit{0, 2, 3, 1};
  testing::internal::CaptureStderr();  // the messages of gam
  const QuadrupoleElements q = quadrupole_elements(prepare(orbit), prepare(orbit), false);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::isnan(q.y0));
  EXPECT_TRUE(std::isnan(q.y1));
  EXPECT_TRUE(std::isnan(q.y3));
  EXPECT_TRUE(std::isnan(q.y2));
  EXPECT_TRUE(std::isnan(q.y4));
}

// The angular part of a pair is remembered per thread by jh and mh of its
// orbits. Whatever was asked before, every call gives the bits of a first
// call: the same pairs in two fresh threads, in opposite orders, give the
// same bits.
TEST(Quadrupole, RememberedAngularPartsGiveTheComputedElements) {
  std::vector<Orbit> orbits;
  for (int big_n = 0; big_n <= 4; ++big_n)
    for (int l = big_n % 2; l <= big_n; l += 2)
      for (int jh = l; jh <= l + 1; ++jh)
        for (int mh = -1; mh <= jh + 1; ++mh)
          if (jh > 0) orbits.push_back({(big_n - l) / 2 + 1, l, jh, mh});
  const auto compute = [&](bool backwards) {
    return spme::testing::in_fresh_thread(orbits.size() * orbits.size(), backwards, [&](std::size_t k) {
      const QuadrupoleElements q =
          quadrupole_elements(prepare(orbits[k / orbits.size()]), prepare(orbits[k % orbits.size()]), true);
      return std::array<std::uint64_t, 5>{std::bit_cast<std::uint64_t>(q.y0), std::bit_cast<std::uint64_t>(q.y1),
                                          std::bit_cast<std::uint64_t>(q.y3), std::bit_cast<std::uint64_t>(q.y2),
                                          std::bit_cast<std::uint64_t>(q.y4)};
    });
  };
  EXPECT_EQ(compute(true), compute(false));
}

}  // namespace
