// Clebsch-Gordan coefficients: pinned values, selection rules, the table
// limit, and accuracy against exact rational arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "algebra/cleb.hpp"
#include "algebra/log_factorials.hpp"
#include "exact_rational.hpp"
#include "support/fresh_thread.hpp"

namespace spme {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct ClebCase {
  double j1, m1, j2, m2, j, m;
  double expected;
  const char* why;
};

std::string describe(const ClebCase& c) {
  return "cleb(" + std::to_string(c.j1) + ", " + std::to_string(c.m1) + ", " + std::to_string(c.j2) + ", " +
         std::to_string(c.m2) + ", " + std::to_string(c.j) + ", " + std::to_string(c.m) + "): " + c.why;
}

// Results to the last bit. 1/sqrt(2) and 1/sqrt(3) come out differently
// depending on the branch: for j = 0 the value is 1 divided by the rounded
// square root, which lies one unit in the last place off the double nearest
// to the closed form (below it for 1/sqrt(2), above it for 1/sqrt(3)); the
// general formula goes through exp of half a sum of logarithms.
TEST(Cleb, ExactValues) {
  constexpr double inv_sqrt2_by_division = 0x1.6a09e667f3bccp-1;  // 1.0 / sqrt(2.0)
  constexpr double inv_sqrt2_by_racah = 0x1.6a09e667f3bcdp-1;     // nearest to 1/sqrt(2)
  constexpr double inv_sqrt3 = 0x1.279a74590331dp-1;              // both branches, one above nearest
  constexpr double sqrt_two_thirds = 0x1.a20bd700c2c3ep-1;        // nearest to sqrt(2/3)
  const std::vector<ClebCase> cases = {
      {0, 0, 0, 0, 0, 0, 1.0, "j1 = 0"},
      {2, 1, 0, 0, 2, 1, 1.0, "j2 = 0"},
      {0.5, 0.5, 0.5, -0.5, 1, 0, inv_sqrt2_by_racah, "triplet, general formula"},
      {0.5, 0.5, 0.5, -0.5, 0, 0, inv_sqrt2_by_division, "singlet, j = 0"},
      {0.5, -0.5, 0.5, 0.5, 0, 0, -inv_sqrt2_by_division, "singlet, j = 0, odd phase"},
      {1, 0, 1, 0, 0, 0, -inv_sqrt3, "j = 0, phase (-1)^(j1 - m1) = -1"},
      {1, 1, 1, -1, 0, 0, inv_sqrt3, "j = 0, phase +1"},
      {1.5, 1.5, 1.5, -1.5, 0, 0, 0.5, "j = 0, 1/sqrt(4) exact"},
      {0.5, 0.5, 1, 0, 0.5, 0.5, inv_sqrt3, "spin first, j = 1/2"},
      {0.5, -0.5, 1, 0, 0.5, -0.5, -inv_sqrt3, "spin first, j = 1/2, m = -1/2"},
      {0.5, 0.5, 1, 0, 1.5, 0.5, sqrt_two_thirds, "spin first, j = 3/2"},
      {0.5, 0.5, 1, 1, 1.5, 1.5, 1.0, "stretched state"},
      // Arguments are doubled and truncated toward zero.
      {0.5, 0.5, 0.5, -0.5, 0, 0.3, inv_sqrt2_by_division, "m = 0.3 counts as 0"},
      {0.5, -0.7, 0.5, 0.5, 0, 0, -inv_sqrt2_by_division, "m1 = -0.7 counts as -1/2"},
  };
  for (const ClebCase& c : cases) {
    EXPECT_EQ(cleb(c.j1, c.m1, c.j2, c.m2, c.j, c.m), c.expected) << describe(c);
  }
}

// Larger couplings through the general formula, pinned to the last bit: each
// of these changes when the additions of the prefactor or the subtractions
// of a term are regrouped or reordered. <8 1 8 1 | 13 2> vanishes exactly;
// its value is what remains of the cancellation of four terms.
TEST(Cleb, GeneralFormulaToTheLastBit) {
  const std::vector<ClebCase> cases = {
      {1.5, 1.5, 2.5, -2.5, 1, -1, 0x1.6a09e667f3bcdp-1, "1/sqrt(2), nearest double"},
      {1.5, -1.5, 1.5, -0.5, 3, -2, 0x1.6a09e667f3bcap-1, "1/sqrt(2), three units below"},
      {0.5, 0.5, 3, 1, 3.5, 1.5, 0x1.b0b80ef844ba2p-1, "sqrt(5/7)"},
      {3.5, -2.5, 2.5, 1.5, 1, -1, 0x1.08fc346a35006p-1, "one term"},
      {3.5, -0.5, 4, 1, 2.5, 0.5, -0x1.986f48e4fbfc9p-2, "several terms"},
      {4, -1, 3.5, 1.5, 2.5, 0.5, -0x1.e2174632b1c46p-7, "several terms"},
      {8, -5, 8, 5, 13, 0, -0x1.3f2c6cf266ba0p-2, "four terms"},
      {8, 1, 8, 1, 13, 2, 0x1.88p-48, "four terms cancelling"},
  };
  for (const ClebCase& c : cases) {
    EXPECT_EQ(cleb(c.j1, c.m1, c.j2, c.m2, c.j, c.m), c.expected) << describe(c);
  }
}

// Every failed rule returns +0.0, and the rules are applied before the
// special values for zero angular momenta. A coefficient whose alternating
// sum cancels exactly is +0.0 as well.
TEST(Cleb, VanishingCoefficientsArePositiveZero) {
  const std::vector<ClebCase> cases = {
      {0.5, 0.5, 0.5, 0.5, 1, 0, 0.0, "m1 + m2 != m"},
      {0.5, 0.5, 0.5, -0.5, 2, 0, 0.0, "j = j1 + j2 + 1, triangle"},
      {3, 0, 1, 0, 1, 0, 0.0, "j < |j1 - j2|, triangle"},
      {1, 0, 1, 0, 0.5, 0, 0.0, "j1 + j2 + j half-integer"},
      {1, 0.5, 1, 0, 1, 0.5, 0.0, "integer j with half-integer m"},
      {1, 0.5, 0.5, 0, 0.5, 0.5, 0.0, "j2 and m2 of different kinds"},
      {1, 0.5, 0.5, 0.5, 1, 1, 0.0, "j1 and m1 of different kinds: j1 + j2 + j half-integer"},
      {-0.3, 0, 0.5, 0.5, 0.5, 0.5, 0.0, "negative j1 that would truncate to 0"},
      {0.5, 0.5, 0.5, -0.5, -0.3, 0, 0.0, "negative j that would truncate to 0"},
      {-0.5, 0.5, 0.5, -0.5, 0, 0, 0.0, "negative j1"},
      {0.5, 0.5, -1, 0, 0.5, 0.5, 0.0, "negative j2"},
      {0.5, 0.5, 0.5, -0.5, -1, 0, 0.0, "negative j"},
      {0, 1, 1, 0, 1, 1, 0.0, "|m1| > j1 checked before the value 1 for j1 = 0"},
      {1, 0, 0, 1, 1, 1, 0.0, "|m2| > j2 checked before the value 1 for j2 = 0"},
      {1, 2, 1, -2, 0, 0, 0.0, "|m1| > j1"},
      {1, 0, 1, 0, 1, 0, 0.0, "<1 0 1 0 | 1 0> vanishes by its sum"},
      {0.5, 0.3, 0.5, -0.5, 0, 0, 0.0, "m1 = 0.3 counts as 0, so m1 + m2 != m"},
  };
  for (const ClebCase& c : cases) {
    const double value = cleb(c.j1, c.m1, c.j2, c.m2, c.j, c.m);
    EXPECT_EQ(value, 0.0) << describe(c);
    EXPECT_FALSE(std::signbit(value)) << describe(c);
  }
}

// The log-factorial table ends at ln(499!), which the general formula needs
// for j1 + j2 + j = 498. Beyond that the call is refused with NaN instead of
// reading past the table; values that vanish by a selection rule need no
// table and stay zero.
TEST(Cleb, TableLimit) {
  EXPECT_TRUE(std::isfinite(cleb(166, 0, 166, 0, 166, 0)));
  EXPECT_TRUE(std::isfinite(cleb(166, 166, 166, -166, 166, 0)));
  EXPECT_TRUE(std::isnan(cleb(166, 0, 166.5, 0.5, 166.5, 0.5)));  // sum 499
  EXPECT_TRUE(std::isnan(cleb(200, 0, 200, 0, 200, 0)));
  EXPECT_TRUE(std::isnan(cleb(200, 200, 200, -200, 200, 0)));
  EXPECT_EQ(cleb(200, 1, 200, 0, 200, 0), 0.0);                   // m1 + m2 != m
  EXPECT_EQ(cleb(0, 0, 400, 3, 400, 3), 1.0);                     // j1 = 0 needs no table
  EXPECT_EQ(cleb(300, 0, 300, 0, 0, 0), 1.0 / std::sqrt(601.0));  // j = 0 neither
}

TEST(Cleb, UnrepresentableArgumentsAreRefused) {
  EXPECT_TRUE(std::isnan(cleb(nan, 0, 0.5, 0.5, 0.5, 0.5)));
  EXPECT_TRUE(std::isnan(cleb(0.5, 0.5, 0.5, nan, 1, 1)));
  EXPECT_TRUE(std::isnan(cleb(1, 1e300, 1, 0, 1, 1)));
  EXPECT_TRUE(std::isnan(cleb(std::numeric_limits<double>::infinity(), 0, 1, 0, 1, 0)));
}

// The log-factorial table is a running sum of logarithms, which differs in
// the last bits from independently rounded values of ln(n!): the pinned
// entries are the sums ln 2 + ln 3 + ... + ln n added in that order (the
// double nearest to ln(10!), for one, is 0x1.e357590954d15p+3).
TEST(LogFactorials, RunningSumOfLogarithms) {
  const auto& table = log_factorials();
  ASSERT_EQ(table.size(), 500u);
  EXPECT_EQ(table[0], 0.0);
  EXPECT_EQ(table[1], 0.0);
  EXPECT_EQ(table[2], std::log(2.0));
  EXPECT_EQ(table[10], 0x1.e357590954d16p+3);
  EXPECT_EQ(table[100], 0x1.6bbd47b7669b8p+8);
  EXPECT_EQ(table[499], 0x1.45a3b50bd15c9p+11);
  for (int n = 2; n < 500; ++n) {
    const double exact = std::lgamma(static_cast<double>(n) + 1.0);
    EXPECT_NEAR(table[n], exact, 1e-13 * exact) << "ln(" << n << "!)";
  }
  EXPECT_EQ(&table, &log_factorials());  // built once, shared
}

// ---------------------------------------------------------------------------
// Accuracy against exact values. The reference uses a summation of Racah's
// formula different from the one in the code (the sum over
// (j + j2 + m1 - k)! (j1 - m1 + k)! / (k! (j - j1 + j2 - k)! (j + m - k)! (k + j1 - j2 - m)!)),
// evaluated in exact rational arithmetic; only the final square root is
// taken in long double.

using test::factorial;
using test::Rational;

long double exact_cleb(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m) {
  if (two_m1 + two_m2 != two_m) return 0.0L;
  const auto half = [](int doubled) { return doubled / 2; };
  const Rational radicand =
      Rational(two_j + 1) * factorial(half(two_j + two_j1 - two_j2)) * factorial(half(two_j - two_j1 + two_j2)) *
      factorial(half(two_j1 + two_j2 - two_j)) * factorial(half(two_j + two_m)) * factorial(half(two_j - two_m)) /
      (factorial(half(two_j1 + two_j2 + two_j) + 1) * factorial(half(two_j1 - two_m1)) *
       factorial(half(two_j1 + two_m1)) * factorial(half(two_j2 - two_m2)) * factorial(half(two_j2 + two_m2)));
  Rational sum;
  for (int k = 0;; ++k) {
    const int d1 = half(two_j - two_j1 + two_j2) - k;
    const int d2 = half(two_j + two_m) - k;
    if (d1 < 0 || d2 < 0) break;
    const int d3 = k + half(two_j1 - two_j2 - two_m);
    if (d3 < 0) continue;
    const Rational term = factorial(half(two_j + two_j2 + two_m1) - k) * factorial(half(two_j1 - two_m1) + k) /
                          (factorial(k) * factorial(d1) * factorial(d2) * factorial(d3));
    const bool odd = (k + half(two_j2 + two_m2)) % 2 != 0;
    sum += odd ? -term : term;
  }
  return std::sqrt(radicand.to_long_double()) * sum.to_long_double();
}

// Visits every coupling j1 x j2 -> j with j1, j2, j <= 4 that satisfies the
// triangle and the integrality rules, and every pair of projections.
template <typename Visit>
void for_each_coupling(Visit visit) {
  for (int two_j1 = 0; two_j1 <= 8; ++two_j1) {
    for (int two_j2 = 0; two_j2 <= 8; ++two_j2) {
      for (int two_j = std::abs(two_j1 - two_j2); two_j <= std::min(two_j1 + two_j2, 8); two_j += 2) {
        visit(two_j1, two_j2, two_j);
      }
    }
  }
}

TEST(Cleb, AgreesWithExactCoefficients) {
  int checked = 0;
  for_each_coupling([&](int two_j1, int two_j2, int two_j) {
    for (int two_m1 = -two_j1; two_m1 <= two_j1; two_m1 += 2) {
      for (int two_m2 = -two_j2; two_m2 <= two_j2; two_m2 += 2) {
        for (int two_m = -two_j; two_m <= two_j; two_m += 2) {
          const double value = cleb(two_j1 / 2.0, two_m1 / 2.0, two_j2 / 2.0, two_m2 / 2.0, two_j / 2.0, two_m / 2.0);
          const long double exact = exact_cleb(two_j1, two_m1, two_j2, two_m2, two_j, two_m);
          ASSERT_LE(std::fabs(static_cast<long double>(value) - exact), 2e-15L)
              << "<" << two_j1 << "/2 " << two_m1 << "/2 " << two_j2 << "/2 " << two_m2 << "/2 | " << two_j << "/2 "
              << two_m << "/2> = " << value << ", exact " << static_cast<double>(exact);
          ++checked;
        }
      }
    }
  });
  EXPECT_GT(checked, 0);
}

// Unitarity of the coupling, a check that does not rely on any formula:
// the columns (fixed j, m) are orthonormal, and so are the rows (fixed m1, m2).
TEST(Cleb, Orthonormality) {
  for (int two_j1 = 0; two_j1 <= 8; ++two_j1) {
    for (int two_j2 = 0; two_j2 <= 8; ++two_j2) {
      const double j1 = two_j1 / 2.0;
      const double j2 = two_j2 / 2.0;
      const int two_j_low = std::abs(two_j1 - two_j2);
      const int two_j_high = two_j1 + two_j2;

      // sum over m1, m2 of <j1 m1 j2 m2 | j m> <j1 m1 j2 m2 | j' m> = delta(j, j')
      for (int two_j = two_j_low; two_j <= two_j_high; two_j += 2) {
        for (int two_jp = two_j_low; two_jp <= two_j_high; two_jp += 2) {
          for (int two_m = -std::min(two_j, two_jp); two_m <= std::min(two_j, two_jp); two_m += 2) {
            double overlap = 0.0;
            for (int two_m1 = -two_j1; two_m1 <= two_j1; two_m1 += 2) {
              const double m1 = two_m1 / 2.0;
              const double m2 = (two_m - two_m1) / 2.0;
              overlap +=
                  cleb(j1, m1, j2, m2, two_j / 2.0, two_m / 2.0) * cleb(j1, m1, j2, m2, two_jp / 2.0, two_m / 2.0);
            }
            EXPECT_NEAR(overlap, two_j == two_jp ? 1.0 : 0.0, 1e-14)
                << "j1=" << j1 << " j2=" << j2 << " 2j=" << two_j << " 2j'=" << two_jp << " 2m=" << two_m;
          }
        }
      }

      // sum over j of <j1 m1 j2 m2 | j m> <j1 m1' j2 m2' | j m> = delta(m1, m1')
      for (int two_m1 = -two_j1; two_m1 <= two_j1; two_m1 += 2) {
        for (int two_m1p = -two_j1; two_m1p <= two_j1; two_m1p += 2) {
          for (int two_m = -two_j_high; two_m <= two_j_high; two_m += 2) {
            const int two_m2 = two_m - two_m1;
            const int two_m2p = two_m - two_m1p;
            if (std::abs(two_m2) > two_j2 || std::abs(two_m2p) > two_j2) continue;
            double overlap = 0.0;
            for (int two_j = two_j_low; two_j <= two_j_high; two_j += 2) {
              overlap += cleb(j1, two_m1 / 2.0, j2, two_m2 / 2.0, two_j / 2.0, two_m / 2.0) *
                         cleb(j1, two_m1p / 2.0, j2, two_m2p / 2.0, two_j / 2.0, two_m / 2.0);
            }
            EXPECT_NEAR(overlap, two_m1 == two_m1p ? 1.0 : 0.0, 1e-14)
                << "j1=" << j1 << " j2=" << j2 << " 2m1=" << two_m1 << " 2m1'=" << two_m1p << " 2m=" << two_m;
          }
        }
      }
    }
  }
}

// Coupling of a spin 1/2 to an orbital momentum l, the case the spin and
// quadrupole matrices rest on. Textbook closed forms with the
// Condon-Shortley phase:
//   <l m-1/2 1/2  1/2 | l+1/2 m> =  sqrt((l + m + 1/2) / (2l + 1))
//   <l m+1/2 1/2 -1/2 | l+1/2 m> =  sqrt((l - m + 1/2) / (2l + 1))
//   <l m-1/2 1/2  1/2 | l-1/2 m> = -sqrt((l - m + 1/2) / (2l + 1))
//   <l m+1/2 1/2 -1/2 | l-1/2 m> =  sqrt((l + m + 1/2) / (2l + 1))
// The logarithms of the factorials grow with l, and with them the absolute
// rounding of each exponent: the error bound is 2e-15 while all momenta stay
// at or below 4 and 2e-14 up to l = 12.
TEST(Cleb, SpinOneHalfClosedForms) {
  for (int l = 0; l <= 12; ++l) {
    const double dl = l;
    const double tolerance = l <= 3 ? 2e-15 : 2e-14;
    for (int two_m = -(2 * l + 1); two_m <= 2 * l + 1; two_m += 2) {
      const double m = two_m / 2.0;
      const double plus = std::sqrt((dl + m + 0.5) / (2 * dl + 1));
      const double minus = std::sqrt((dl - m + 0.5) / (2 * dl + 1));
      EXPECT_NEAR(cleb(dl, m - 0.5, 0.5, 0.5, dl + 0.5, m), plus, tolerance) << l << " " << m;
      EXPECT_NEAR(cleb(dl, m + 0.5, 0.5, -0.5, dl + 0.5, m), minus, tolerance) << l << " " << m;
      if (l > 0 && std::abs(two_m) <= 2 * l - 1) {
        EXPECT_NEAR(cleb(dl, m - 0.5, 0.5, 0.5, dl - 0.5, m), -minus, tolerance) << l << " " << m;
        EXPECT_NEAR(cleb(dl, m + 0.5, 0.5, -0.5, dl - 0.5, m), plus, tolerance) << l << " " << m;
      }
    }
  }
}

// cleb remembers the coefficients it computed, per thread.
// Whatever was asked before, every call gives the bits of a first call: the
// same arguments in two fresh threads, in opposite orders, give the same
// bits, and so do the calls of this thread afterwards.
TEST(Cleb, RememberedCoefficientsAreTheComputedOnes) {
  struct Arguments {
    double j1, m1, j2, m2, j, m;
  };
  std::vector<Arguments> arguments;
  for (int two_j1 = 1; two_j1 <= 13; ++two_j1)
    for (int two_j2 = 1; two_j2 <= 13; ++two_j2)
      for (int two_j = std::abs(two_j1 - two_j2); two_j <= two_j1 + two_j2; two_j += 2)
        for (int two_m1 = -two_j1; two_m1 <= two_j1; two_m1 += 2)
          for (int two_m2 = -two_j2; two_m2 <= two_j2; two_m2 += 2)
            if (two_j > 0 && std::abs(two_m1 + two_m2) <= two_j)
              arguments.push_back(
                  {two_j1 / 2.0, two_m1 / 2.0, two_j2 / 2.0, two_m2 / 2.0, two_j / 2.0, (two_m1 + two_m2) / 2.0});
  const auto bits = [&](std::size_t k) {
    const Arguments& a = arguments[k];
    return std::bit_cast<std::uint64_t>(cleb(a.j1, a.m1, a.j2, a.m2, a.j, a.m));
  };
  const auto compute = [&](bool backwards) { return testing::in_fresh_thread(arguments.size(), backwards, bits); };
  const std::vector<std::uint64_t> forwards = compute(false);
  EXPECT_EQ(compute(true), forwards);
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const Arguments& a = arguments[k];
    ASSERT_EQ(std::bit_cast<std::uint64_t>(cleb(a.j1, a.m1, a.j2, a.m2, a.j, a.m)), forwards[k])
        << describe({a.j1, a.m1, a.j2, a.m2, a.j, a.m, 0.0, "remembered"});
  }
}

}  // namespace
}  // namespace spme
