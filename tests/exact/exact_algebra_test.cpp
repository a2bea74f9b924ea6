// The exact factors against identities that hold exactly: orthonormality of
// Clebsch-Gordan coefficients, coefficients of closed form, the oscillator's
// r^2 on and beside the diagonal, zeros that only cancellation makes; and
// the refusal of orbits that are not physical states; the line that
// reports the rounding decisions.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/clebsch_gordan.hpp"
#include "exact/exact_elements.hpp"
#include "exact/physical_orbit.hpp"
#include "exact/radial.hpp"

namespace spme::exact {
namespace {

mpq_class q(long a, long b) {
  mpq_class x(a, b);
  x.canonicalize();
  return x;
}

TEST(ExactClebschGordan, ClosedForms) {
  struct Case {
    int two[6];
    Surd expected;
  };
  const Case cases[] = {
      {{1, 1, 1, -1, 0, 0}, Surd::sqrt_of(q(1, 2))},
      {{1, -1, 1, 1, 0, 0}, -Surd::sqrt_of(q(1, 2))},
      {{2, 0, 2, 0, 0, 0}, -Surd::sqrt_of(q(1, 3))},
      {{3, 3, 3, -3, 0, 0}, Surd::rational(q(1, 2))},
      {{1, 1, 2, 0, 1, 1}, Surd::sqrt_of(q(1, 3))},
      {{1, -1, 2, 0, 1, -1}, -Surd::sqrt_of(q(1, 3))},
      {{1, 1, 2, 0, 3, 1}, Surd::sqrt_of(q(2, 3))},
      {{1, 1, 2, 2, 3, 3}, Surd::rational(1)},
      {{2, 0, 2, 0, 2, 0}, Surd()},  // zero by cancellation in the sum
      {{4, 0, 4, 0, 6, 0}, Surd()},  // odd j1 + j2 + j with zero projections
      {{2, 2, 2, 0, 2, 1}, Surd()},  // projections that do not add up
      {{2, 2, 2, 2, 6, 4}, Surd()},  // beyond the triangle
      {{2, 1, 2, 0, 2, 1}, Surd()},  // j and m of different kinds
  };
  for (const Case& c : cases) {
    const auto& t = c.two;
    EXPECT_EQ(clebsch_gordan(t[0], t[1], t[2], t[3], t[4], t[5]), c.expected)
        << t[0] << ' ' << t[1] << ' ' << t[2] << ' ' << t[3] << ' ' << t[4] << ' ' << t[5];
  }
}

// sum over m1, m2 of <j1 m1 j2 m2 | j m> <j1 m1 j2 m2 | j' m> = delta(j, j'),
// exactly: the products of surds must add up to the rational 1 or 0.
TEST(ExactClebschGordan, Orthonormal) {
  for (int two_j1 = 0; two_j1 <= 7; ++two_j1) {
    for (int two_j2 = 0; two_j2 <= 7; ++two_j2) {
      const int low = std::abs(two_j1 - two_j2);
      for (int two_j = low; two_j <= two_j1 + two_j2; two_j += 2) {
        for (int two_k = low; two_k <= two_j1 + two_j2; two_k += 2) {
          for (int two_m = -std::min(two_j, two_k); two_m <= std::min(two_j, two_k); two_m += 2) {
            Surd sum;
            for (int two_m1 = -two_j1; two_m1 <= two_j1; two_m1 += 2) {
              const int two_m2 = two_m - two_m1;
              sum += clebsch_gordan(two_j1, two_m1, two_j2, two_m2, two_j, two_m) *
                     clebsch_gordan(two_j1, two_m1, two_j2, two_m2, two_k, two_m);
            }
            EXPECT_EQ(sum, Surd::rational(two_j == two_k ? 1 : 0))
                << two_j1 << ' ' << two_j2 << ' ' << two_j << ' ' << two_k << ' ' << two_m;
          }
        }
      }
    }
  }
}

TEST(ExactRadial, DiagonalAndNeighbours) {
  for (int n = 0; n <= 12; ++n) {
    for (int l = 0; l <= 12; ++l) {
      // <n l | r^2 | n l> = 2n + l + 3/2
      EXPECT_EQ(radial_r2(n, l, n, l), Surd::rational(q(4 * n + 2 * l + 3, 2))) << n << ' ' << l;
      // <n l | r^2 | n-1 l> = sqrt(n (n + l + 1/2)), without the phase
      if (n > 0) {
        EXPECT_EQ(radial_r2(n, l, n - 1, l), Surd::sqrt_of(q(n * (2 * n + 2 * l + 1), 2)));
        EXPECT_EQ(radial_r2(n - 1, l, n, l), Surd::sqrt_of(q(n * (2 * n + 2 * l + 1), 2)));
      }
      // <n l+2 | r^2 | n l> = sqrt((n + l + 3/2)(n + l + 5/2))
      EXPECT_EQ(radial_r2(n, l + 2, n, l), Surd::sqrt_of(q((2 * n + 2 * l + 3) * (2 * n + 2 * l + 5), 4)));
      // Opposite parity, |l - l'| > 2, oscillator quanta more than 2 apart.
      EXPECT_TRUE(radial_r2(n, l + 1, n, l).is_zero());
      EXPECT_TRUE(radial_r2(n, l, n, l + 3).is_zero());
      EXPECT_TRUE(radial_r2(n, l, n, l + 4).is_zero());
      EXPECT_TRUE(radial_r2(n + 2, l, n, l).is_zero());
    }
  }
}

TEST(ExactOrbits, NotPhysicalIsRefusedByName) {
  struct Case {
    Orbit orbit;
    const char* reason;
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, "n must be 1 or more"},
      {{1, -1, 0, 0}, "l must not be negative"},
      {{1, 2, 1, 1}, "jh must be l or l + 1"},
      {{1, 0, 0, 0}, "jh must be 1 or more"},
      {{1, 1, 2, 3}, "mh must lie from 1 - jh to jh"},
      {{1, 1, 2, -2}, "mh must lie from 1 - jh to jh"},
      {{1, 1001, 1001, 1}, "n and l must not exceed 1000"},
  };
  for (const Case& c : cases) {
    ExactElements exact;
    const Orbit fine{1, 0, 1, 1};
    try {
      exact.quadrupole(fine, c.orbit, false);
      ADD_FAILURE() << c.reason;
    } catch (const NotPhysicalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("orbit n l jh mh = "), std::string::npos) << e.what();
    }
    EXPECT_THROW(exact.angular_spin(c.orbit, fine, false), NotPhysicalError);
    EXPECT_THROW(exact.r_squared(c.orbit, c.orbit, true), NotPhysicalError);
  }
  // Negative projections are physical.
  EXPECT_FALSE(why_not_exact({1, 1, 2, -1}).has_value());
  // The quick test of the pair loops says what the reasons say.
  for (int n : {-1, 0, 1, 2, 999, 1000, 1001}) {
    for (int l : {-1, 0, 1, 2, 999, 1000, 1001}) {
      for (int jh = l - 2; jh <= l + 3; ++jh) {
        for (int mh = -jh - 2; mh <= jh + 2; mh += (jh > 8 ? 97 : 1)) {
          const Orbit o{n, l, jh, mh};
          EXPECT_EQ(has_exact_elements(o), !why_not_exact(o).has_value()) << n << ' ' << l << ' ' << jh << ' ' << mh;
        }
      }
    }
  }
  EXPECT_EQ(std::string(NotPhysicalError({1, 2, 1, 1}, "x").what()),
            "orbit n l jh mh = 1 2 1 1 has no exact elements: x");
}

// An angular part taken from that of the exchanged pair gives the bits of
// the exact value worked out for the pair itself: the object meets every
// pair after the exchanged one.
TEST(ExactElementsOrder, ExchangedPairsGiveTheSameBits) {
  std::vector<Orbit> orbits;
  for (int n = 1; n <= 2; ++n) {
    for (int l = 0; 2 * (n - 1) + l <= 5; ++l) {
      for (int jh = std::max(l, 1); jh <= l + 1; ++jh) {
        for (int mh = jh; mh >= 1 - jh; --mh) orbits.push_back({n, l, jh, mh});
      }
    }
  }
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (bool phase : {false, true}) {
    ExactElements exact;
    for (const Orbit& a : orbits) {
      for (const Orbit& b : orbits) {
        exact.quadrupole(b, a, phase);  // the exchanged pair first
        const QuadrupoleElements x = exact.quadrupole(a, b, phase);
        const double values[5] = {x.y0, x.y1, x.y3, x.y2, x.y4};
        const BatchOperator ops[5] = {BatchOperator::y0, BatchOperator::y1, BatchOperator::y3, BatchOperator::y2, BatchOperator::y4};
        for (int k = 0; k < 5; ++k) {
          EXPECT_EQ(bits(values[k]), bits(nearest_double(exact.exact(ops[k], a, b, phase))))
              << k << ": " << a.n << a.l << a.jh << a.mh << " " << b.n << b.l << b.jh << b.mh;
        }
      }
    }
  }
}

TEST(RoundingCounts, DescribedInOneLine) {
  EXPECT_EQ(describe({.elements = 492107, .fast = 303251, .slow = 2}),
            "492107 exact elements, 303253 roundings decided, 2 by the slow path");
}

}  // namespace
}  // namespace spme::exact
