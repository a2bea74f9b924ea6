// Oscillator radial matrix elements of r^2: pinned values, selection rules,
// and accuracy against the exact radial integral.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "algebra/radelm.hpp"
#include "exact_rational.hpp"
#include "support/fresh_thread.hpp"

namespace spme {
namespace {

struct RadelmCase {
  int lam, n1, l1, n2, l2;
  double expected;
};

std::string describe(int lam, int n1, int l1, int n2, int l2) {
  return "radelm(" + std::to_string(lam) + ", " + std::to_string(n1) + ", " + std::to_string(l1) + ", " +
         std::to_string(n2) + ", " + std::to_string(l2) + ")";
}

TEST(Radelm, ExactValues) {
  const std::vector<RadelmCase> cases = {
      // On the diagonal the value is N + 3/2 up to rounding.
      {2, 0, 0, 0, 0, 1.4999999999999998},
      {2, 1, 0, 1, 0, 3.4999999999999996},
      {2, 1, 2, 1, 2, 5.5},
      {2, 3, 1, 3, 1, 8.5},
      // Off the diagonal, positive: no phase (-1)^(n1 + n2) is applied here.
      {2, 1, 0, 0, 0, 1.224744871391589},
      {2, 0, 0, 1, 0, 1.224744871391589},
      {2, 0, 2, 0, 0, 1.9364916731037083},
      {2, 0, 0, 0, 2, 1.9364916731037083},
      {2, 1, 0, 0, 2, 3.1622776601683795},
      // Orbital momenta of opposite parity. Exchanging the states exchanges
      // the order of the two factors of the normalisation, and the last bit.
      {2, 0, 1, 0, 0, 1.8426354638471232},
      {2, 0, 0, 0, 1, 1.8426354638471234},
      {2, 0, 1, 1, 0, 2.2567583341910256},  // 0x1.20dd750429b6ep+1
      {2, 1, 0, 0, 1, 2.256758334191026},   // 0x1.20dd750429b6fp+1
      // Opposite parity with a sum that starts above its first term.
      {2, 1, 1, 1, 0, 2.8545985858444354},
  };
  for (const RadelmCase& c : cases) {
    EXPECT_EQ(radelm(c.lam, c.n1, c.l1, c.n2, c.l2), c.expected) << describe(c.lam, c.n1, c.l1, c.n2, c.l2);
  }
}

// Outside the selection rules of a rank-2 operator the element is +0.0,
// even where the plain radial integral is not zero.
TEST(Radelm, SelectionRulesGivePositiveZero) {
  const std::vector<RadelmCase> cases = {
      {2, 0, 0, 0, 4, 0.0},  // |l1 - l2| = 4 > 2
      {2, 0, 5, 0, 0, 0.0},  // |l1 - l2| = 5 > 2
      {2, 2, 0, 0, 0, 0.0},  // |N1 - N2| = 4 > 2
      {2, 4, 0, 0, 0, 0.0},  // |N1 - N2| = 8 > 2
      {2, 1, 1, 0, 0, 0.0},  // N1 = 3 > N2 + 2
      {2, 0, 0, 1, 1, 0.0},  // N1 = 0 < N2 - 2
  };
  for (const RadelmCase& c : cases) {
    const double value = radelm(c.lam, c.n1, c.l1, c.n2, c.l2);
    EXPECT_EQ(value, 0.0) << describe(c.lam, c.n1, c.l1, c.n2, c.l2);
    EXPECT_FALSE(std::signbit(value)) << describe(c.lam, c.n1, c.l1, c.n2, c.l2);
  }
}

// Both rules are decided before any Gamma value is formed: even with a
// radial quantum number that gam would reject, a pair outside the rules is
// +0.0 and no message is written.
TEST(Radelm, SelectionRulesComeBeforeGammaValues) {
  ::testing::internal::CaptureStderr();
  const double outside_triangle = radelm(2, -1, 0, 0, 4);
  const double outside_quanta = radelm(2, -3, 0, 0, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(outside_triangle, 0.0);
  EXPECT_EQ(outside_quanta, 0.0);
  EXPECT_FALSE(std::signbit(outside_quanta));
}

// ---------------------------------------------------------------------------
// The exact radial integral  I = integral over r of R1(r) r^lam R2(r) r^2 dr
// with R_nl(r) = N r^l exp(-r^2/2) L_n^(l+1/2)(r^2),
// N^2 = 2 n! / Gamma(n + l + 3/2), positive near the origin.
//
// With u = r^2 and L_n^(a)(u) = sum_k c_k u^k, where
//   c_k = (-1)^k / (k! (n-k)!) * prod_{i=k+1..n} (a + i),
// the integral becomes
//   I = (1/2) N1 N2 sum_{k1,k2} c_k1 c_k2 Gamma((lam + l1 + l2 + 3)/2 + k1 + k2).
// For even lam + l1 + l2 every factor sqrt(pi) cancels and
//   I = sqrt(A) * B,  A = n1! n2! / (g(n1 + l1 + 1) g(n2 + l2 + 1)),
//                     B = sum c_k1 c_k2 g((lam + l1 + l2)/2 + 1 + k1 + k2),
// with g(m) = Gamma(m + 1/2) / sqrt(pi) = (1/2)(3/2)...(m - 1/2). For odd
// lam + l1 + l2 the Gamma values are factorials and I = sqrt(A) * B' / sqrt(pi).
// A, B and B' are computed as exact rationals.

using test::factorial;
using test::Rational;

Rational gamma_half_over_sqrt_pi(int m) {  // Gamma(m + 1/2) / sqrt(pi)
  Rational g(1);
  for (int i = 1; i <= m; ++i) g *= Rational(2 * i - 1, 2);
  return g;
}

Rational laguerre_coefficient(int n, int l, int k) {  // of u^k in L_n^(l+1/2)(u)
  Rational c((k % 2 == 0) ? 1 : -1);
  c = c / (factorial(k) * factorial(n - k));
  for (int i = k + 1; i <= n; ++i) c *= Rational(2 * l + 1 + 2 * i, 2);
  return c;
}

long double radial_integral(int lam, int n1, int l1, int n2, int l2) {
  const int total = lam + l1 + l2;
  const Rational a =
      factorial(n1) * factorial(n2) / (gamma_half_over_sqrt_pi(n1 + l1 + 1) * gamma_half_over_sqrt_pi(n2 + l2 + 1));
  Rational b;
  for (int k1 = 0; k1 <= n1; ++k1) {
    for (int k2 = 0; k2 <= n2; ++k2) {
      const Rational gamma_value =
          total % 2 == 0 ? gamma_half_over_sqrt_pi(total / 2 + 1 + k1 + k2) : factorial((total + 1) / 2 + k1 + k2);
      b += laguerre_coefficient(n1, l1, k1) * laguerre_coefficient(n2, l2, k2) * gamma_value;
    }
  }
  long double integral = std::sqrt(a.to_long_double()) * b.to_long_double();
  if (total % 2 != 0) integral /= std::sqrt(std::numbers::pi_v<long double>);
  return integral;
}

// Whether r^2 connects the two states: |l1 - l2| <= 2 and |N1 - N2| <= 2.
bool connected(int n1, int l1, int n2, int l2) {
  return std::abs(l1 - l2) <= 2 && std::abs((2 * n1 + l1) - (2 * n2 + l2)) <= 2;
}

long double phase(int n) { return n % 2 == 0 ? 1.0L : -1.0L; }

TEST(RadialIntegralReference, ReproducesKnownValues) {
  // <0s| r^2 |0s> = 3/2 and the full integral quoted for the truncated
  // opposite-parity element radelm(2, 1, 1, 1, 0).
  EXPECT_NEAR(static_cast<double>(radial_integral(2, 0, 0, 0, 0)), 1.5, 1e-16);
  EXPECT_NEAR(static_cast<double>(radial_integral(2, 1, 1, 1, 0)), 3.568248232305542, 1e-15);
}

// Even lam + l1 + l2: the element is (-1)^(n1 + n2) times the radial
// integral, for every connected pair with n, l <= 6.
TEST(Radelm, EvenParityMatchesRadialIntegral) {
  int compared = 0;
  for (int n1 = 0; n1 <= 6; ++n1) {
    for (int l1 = 0; l1 <= 6; ++l1) {
      for (int n2 = 0; n2 <= 6; ++n2) {
        for (int l2 = 0; l2 <= 6; ++l2) {
          if ((l1 + l2) % 2 != 0) continue;
          const double value = radelm(2, n1, l1, n2, l2);
          if (!connected(n1, l1, n2, l2)) {
            EXPECT_EQ(value, 0.0) << describe(2, n1, l1, n2, l2);
            continue;
          }
          const long double expected = phase(n1 + n2) * radial_integral(2, n1, l1, n2, l2);
          EXPECT_NEAR(value, static_cast<double>(expected), 1e-13 * std::fabs(static_cast<double>(expected)))
              << describe(2, n1, l1, n2, l2);
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 0);
}

// Odd lam + l1 + l2: the sum keeps only terms whose Gamma arguments are at
// least 3/2. When its lowest index is the first term, nothing is dropped and
// the element is still the signed radial integral; otherwise it is not.
TEST(Radelm, OddParityMatchesRadialIntegralOnlyWithoutTruncation) {
  int full = 0;
  int truncated = 0;
  for (int n1 = 0; n1 <= 6; ++n1) {
    for (int l1 = 0; l1 <= 6; ++l1) {
      for (int n2 = 0; n2 <= 6; ++n2) {
        for (int l2 = 0; l2 <= 6; ++l2) {
          if ((l1 + l2) % 2 == 0 || !connected(n1, l1, n2, l2)) continue;
          const double value = radelm(2, n1, l1, n2, l2);
          const double expected = static_cast<double>(phase(n1 + n2) * radial_integral(2, n1, l1, n2, l2));
          const int tau1 = (2 + l2 - l1) / 2;
          const int tau2 = (2 + l1 - l2) / 2;
          if (n1 - tau1 <= 0 && n2 - tau2 <= 0) {
            EXPECT_NEAR(value, expected, 1e-13 * std::fabs(expected)) << describe(2, n1, l1, n2, l2);
            ++full;
          } else {
            EXPECT_GT(std::fabs(value - expected), 1e-6 * std::fabs(expected)) << describe(2, n1, l1, n2, l2);
            ++truncated;
          }
        }
      }
    }
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(truncated, 0);
}

// A radial quantum number below 0 (an orbit with n = 0 in a deck) hands gam
// arguments it rejects: one message for each, and a NaN element.
TEST(Radelm, NegativeRadialQuantumNumberGivesNaN) {
  ::testing::internal::CaptureStderr();
  const double value = radelm(2, -1, 0, 0, 0);  // gam(0) and gam(1/2) are rejected
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::isnan(value));
  int messages = 0;
  for (std::size_t at = written.find("ARGUMENT IS NOT PROPER"); at != std::string::npos;
       at = written.find("ARGUMENT IS NOT PROPER", at + 1)) {
    ++messages;
  }
  EXPECT_EQ(messages, 2) << written;
}

// radelm remembers the elements it computed, per thread. Whatever was asked
// before, every call gives the bits of a first call: the same arguments in
// two fresh threads, in opposite orders, give the same bits.
TEST(Radelm, RememberedElementsAreTheComputedOnes) {
  std::vector<std::array<int, 4>> arguments;
  for (int n1 = 0; n1 < 12; ++n1)
    for (int l1 = 0; l1 < 12; ++l1)
      for (int n2 = 0; n2 < 12; ++n2)
        for (int l2 = 0; l2 < 12; ++l2) arguments.push_back({n1, l1, n2, l2});
  const auto bits = [&](std::size_t k) {
    const auto& [n1, l1, n2, l2] = arguments[k];
    return std::bit_cast<std::uint64_t>(radelm(2, n1, l1, n2, l2));
  };
  const auto compute = [&](bool backwards) { return testing::in_fresh_thread(arguments.size(), backwards, bits); };
  const std::vector<std::uint64_t> forwards = compute(false);
  EXPECT_EQ(compute(true), forwards);
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const auto& [n1, l1, n2, l2] = arguments[k];
    ASSERT_EQ(std::bit_cast<std::uint64_t>(radelm(2, n1, l1, n2, l2)), forwards[k]) << describe(2, n1, l1, n2, l2);
  }
}

// Elements whose computation writes messages are never remembered: each
// call writes them again.
TEST(Radelm, MessagesAtEveryCall) {
  ::testing::internal::CaptureStderr();
  (void)radelm(2, -1, 0, 0, 0);
  (void)radelm(2, -1, 0, 0, 0);
  const std::string written = ::testing::internal::GetCapturedStderr();
  int messages = 0;
  for (std::size_t at = written.find("ARGUMENT IS NOT PROPER"); at != std::string::npos;
       at = written.find("ARGUMENT IS NOT PROPER", at + 1)) {
    ++messages;
  }
  EXPECT_EQ(messages, 4) << written;
}

}  // namespace
}  // namespace spme
