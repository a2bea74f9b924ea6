// The exact pieces of the standard operators against identities that hold
// exactly: closed forms and orthogonality of 3j and 6j symbols, and the
// oscillator's radial integrals of any power against normalisation, the
// dipole closure sum and the independent r^2 routine of the batch run's
// exact elements.

#include <gtest/gtest.h>

#include <cstdlib>

#include "exact/radial.hpp"
#include "exact/radial_power.hpp"
#include "exact/wigner_symbols.hpp"
#include "exact_text.hpp"

namespace spme::exact {
namespace {

using test::text;

mpq_class q(long a, long b) {
  mpq_class x(a, b);
  x.canonicalize();
  return x;
}

TEST(WignerSymbols, ThreeJClosedForms) {
  struct Case {
    int two[6];  // 2j1 2j2 2j3 2m1 2m2 2m3
    Surd expected;
  };
  const Case cases[] = {
      // (j j 0; m -m 0) = (-1)^(j - m) / sqrt(2j + 1)
      {{1, 1, 0, 1, -1, 0}, Surd::sqrt_of(q(1, 2))},
      {{3, 3, 0, 1, -1, 0}, -Surd::sqrt_of(q(1, 4))},
      {{4, 4, 0, -2, 2, 0}, -Surd::sqrt_of(q(1, 5))},
      // (1 1 2; 0 0 0) = sqrt(2/15), (1 1 1; 1 -1 0) = 1/sqrt6, (2 2 2; 0 0 0) = -sqrt(2/35)
      {{2, 2, 4, 0, 0, 0}, Surd::sqrt_of(q(2, 15))},
      {{2, 2, 2, 2, -2, 0}, Surd::sqrt_of(q(1, 6))},
      {{4, 4, 4, 0, 0, 0}, -Surd::sqrt_of(q(2, 35))},
      // (j 1 j; -m 0 m) = (-1)^(j - m) m / sqrt(j (j + 1)(2j + 1)): j = 3/2, m = 1/2
      {{3, 2, 3, -1, 0, 1}, -Surd::sqrt_of(q(1, 60))},
      {{2, 2, 2, 0, 0, 0}, Surd()},    // odd sum of j with zero projections
      {{2, 2, 6, 0, 0, 0}, Surd()},    // beyond the triangle
      {{2, 2, 2, 2, 0, 0}, Surd()},    // projections that do not add up to zero
      {{1, 2, 3, 3, -2, -1}, Surd()},  // |m| > j
  };
  for (const Case& c : cases) {
    const auto& t = c.two;
    EXPECT_EQ(text(three_j(t[0], t[1], t[2], t[3], t[4], t[5])), text(c.expected))
        << t[0] << ' ' << t[1] << ' ' << t[2] << ' ' << t[3] << ' ' << t[4] << ' ' << t[5];
  }
}

TEST(WignerSymbols, SixJClosedForms) {
  struct Case {
    int two[6];
    Surd expected;
  };
  const Case cases[] = {
      // {a b c; 0 c b} = (-1)^(a + b + c) / sqrt((2b + 1)(2c + 1))
      {{1, 1, 0, 0, 0, 1}, -Surd::sqrt_of(q(1, 2))},
      {{2, 3, 1, 0, 1, 3}, -Surd::sqrt_of(q(1, 8))},
      {{4, 5, 3, 0, 3, 5}, Surd::sqrt_of(q(1, 24))},
      // {1 1 1; 1 1 1} = 1/6, {1/2 1/2 1; 1/2 1/2 0} = 1/2 (Edmonds' tables)
      {{2, 2, 2, 2, 2, 2}, Surd::rational(q(1, 6))},
      {{1, 1, 2, 1, 1, 0}, Surd::rational(q(1, 2))},
      {{1, 1, 2, 1, 1, 2}, Surd::rational(q(1, 6))},
      {{2, 2, 2, 2, 2, 6}, Surd()},  // (j1 j5 j6) is no triangle
      {{1, 1, 1, 1, 1, 1}, Surd()},  // half-integer triad sums
  };
  for (const Case& c : cases) {
    const auto& t = c.two;
    EXPECT_EQ(text(six_j(t[0], t[1], t[2], t[3], t[4], t[5])), text(c.expected))
        << t[0] << ' ' << t[1] << ' ' << t[2] << ' ' << t[3] << ' ' << t[4] << ' ' << t[5];
  }
}

// sum over m1, m2 of (2j3 + 1) (j1 j2 j3; m1 m2 m3)(j1 j2 j3'; m1 m2 m3) = delta(j3, j3').
TEST(WignerSymbols, ThreeJOrthogonal) {
  for (int two_j1 = 0; two_j1 <= 6; ++two_j1) {
    for (int two_j2 = 0; two_j2 <= 6; ++two_j2) {
      const int low = std::abs(two_j1 - two_j2);
      for (int two_j3 = low; two_j3 <= two_j1 + two_j2; two_j3 += 2) {
        for (int two_k3 = low; two_k3 <= two_j1 + two_j2; two_k3 += 2) {
          for (int two_m3 = -std::min(two_j3, two_k3); two_m3 <= std::min(two_j3, two_k3); two_m3 += 2) {
            Surd sum;
            for (int two_m1 = -two_j1; two_m1 <= two_j1; two_m1 += 2) {
              const int two_m2 = -two_m1 - two_m3;
              sum += three_j(two_j1, two_j2, two_j3, two_m1, two_m2, two_m3) *
                     three_j(two_j1, two_j2, two_k3, two_m1, two_m2, two_m3) * mpq_class(two_j3 + 1);
            }
            EXPECT_EQ(text(sum), two_j3 == two_k3 ? "1" : "0")
                << two_j1 << ' ' << two_j2 << ' ' << two_j3 << ' ' << two_k3 << ' ' << two_m3;
          }
        }
      }
    }
  }
}

// sum over j3 of (2j3 + 1)(2j6 + 1) {j1 j2 j3; j4 j5 j6}{j1 j2 j3; j4 j5 j6'} = delta(j6, j6').
TEST(WignerSymbols, SixJOrthogonal) {
  for (int two_j1 = 0; two_j1 <= 4; ++two_j1) {
    for (int two_j2 = 0; two_j2 <= 4; ++two_j2) {
      for (int two_j4 = 0; two_j4 <= 4; ++two_j4) {
        for (int two_j5 = 0; two_j5 <= 4; ++two_j5) {
          for (int two_j6 = 0; two_j6 <= 8; ++two_j6) {
            for (int two_k6 = 0; two_k6 <= 8; ++two_k6) {
              // Both j6 allowed by the triads (j1 j5 j6) and (j4 j2 j6).
              const auto in = [](int a, int b, int c) {
                return (a + b + c) % 2 == 0 && c <= a + b && c >= std::abs(a - b);
              };
              if (!in(two_j1, two_j5, two_j6) || !in(two_j4, two_j2, two_j6)) continue;
              if (!in(two_j1, two_j5, two_k6) || !in(two_j4, two_j2, two_k6)) continue;
              Surd sum;
              for (int two_j3 = 0; two_j3 <= 8; ++two_j3) {
                sum += six_j(two_j1, two_j2, two_j3, two_j4, two_j5, two_j6) *
                       six_j(two_j1, two_j2, two_j3, two_j4, two_j5, two_k6) * mpq_class((two_j3 + 1) * (two_j6 + 1));
              }
              EXPECT_EQ(text(sum), two_j6 == two_k6 ? "1" : "0")
                  << two_j1 << ' ' << two_j2 << ' ' << two_j4 << ' ' << two_j5 << ' ' << two_j6 << ' ' << two_k6;
            }
          }
        }
      }
    }
  }
}

TEST(RadialIntegrals, OrthonormalWithinOneL) {
  for (int l = 0; l <= 6; ++l) {
    for (int n1 = 0; n1 <= 8; ++n1) {
      for (int n2 = 0; n2 <= 8; ++n2) {
        const ExactNumber overlap = radial_integral(0, n1, l, n2, l);
        EXPECT_EQ(text(overlap), n1 == n2 ? "1" : "0") << n1 << ' ' << n2 << ' ' << l;
      }
    }
  }
}

TEST(RadialIntegrals, ClosedForms) {
  struct Case {
    int k, n1, l1, n2, l2;
    ExactNumber expected;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, {Surd::rational(2), 1}},             // <r> = 2 / sqrt(pi)
      {3, 0, 0, 0, 0, {Surd::rational(4), 1}},             // <r^3> = 4 / sqrt(pi)
      {2, 3, 2, 3, 2, {Surd::rational(q(19, 2)), 0}},      // 2n + l + 3/2
      {2, 3, 2, 4, 2, {-Surd::sqrt_of(q(4 * 13, 2)), 0}},  // -sqrt((n + 1)(n + l + 3/2))
      {4, 0, 0, 0, 0, {Surd::rational(q(15, 4)), 0}},      // Gamma(7/2) / Gamma(3/2)
      {0, 0, 0, 0, 1, {Surd::sqrt_of(q(8, 3)), 1}},        // sqrt(8 / (3 pi)): overlap of 0s and 0p
      {1, 0, 0, 0, 1, {Surd::sqrt_of(q(3, 2)), 0}},        // <0s|r|0p> = sqrt(3/2)
      {2, 0, 0, 5, 0, {}},                                 // beyond the reach of r^2
      {4, 0, 0, 3, 0, {}},                                 // beyond the reach of r^4
  };
  for (const Case& c : cases) {
    const ExactNumber x = radial_integral(c.k, c.n1, c.l1, c.n2, c.l2);
    EXPECT_EQ(text(x), text(c.expected)) << c.k << ' ' << c.n1 << ' ' << c.l1 << ' ' << c.n2 << ' ' << c.l2;
  }
  EXPECT_THROW(radial_integral(-1, 0, 0, 0, 0), std::domain_error);
  EXPECT_THROW(radial_integral(2, 0, -1, 0, 0), std::domain_error);
}

// sum over n' of <n l|r|n' l'>^2 = <n l|r^2|n l> = 2n + l + 3/2 for l' = l +- 1:
// r R_nl lies in the span of finitely many R_n'l' (n' <= n + 1).
TEST(RadialIntegrals, DipoleClosure) {
  for (int l = 0; l <= 5; ++l) {
    for (int n = 0; n <= 6; ++n) {
      for (int l2 : {l - 1, l + 1}) {
        if (l2 < 0) continue;
        Surd sum;
        for (int n2 = 0; n2 <= n + 1; ++n2) {
          const ExactNumber x = radial_integral(1, n, l, n2, l2);
          EXPECT_EQ(x.root_pi_divisions, 0);
          sum += x.sum * x.sum;
        }
        EXPECT_EQ(text(sum), text(Surd::rational(q(4 * n + 2 * l + 3, 2)))) << n << ' ' << l << ' ' << l2;
        EXPECT_TRUE(radial_integral(1, n, l, n + 2, l2).sum.is_zero());
      }
    }
  }
}

// Against radial_r2, a separate routine (a sum over Gamma values of another
// form) that serves the batch run's exact elements with the radial functions
// positive at large r: (-1)^(n1 + n2) times.
TEST(RadialIntegrals, SquareAgreesWithTheQuadrupoleRoutine) {
  for (int l1 = 0; l1 <= 8; ++l1) {
    for (int l2 = std::max(l1 - 2, l1 % 2); l2 <= l1 + 2; l2 += 2) {
      for (int n1 = 0; n1 <= 8; ++n1) {
        for (int n2 = 0; n2 <= 8; ++n2) {
          const ExactNumber x = radial_integral(2, n1, l1, n2, l2);
          const Surd sign = Surd::rational((n1 + n2) % 2 == 0 ? 1 : -1);
          EXPECT_EQ(text(x.sum * sign), text(radial_r2(n1, l1, n2, l2))) << n1 << ' ' << l1 << ' ' << n2 << ' ' << l2;
          EXPECT_EQ(x.root_pi_divisions, 0);
        }
      }
    }
  }
}

TEST(RadialIntegrals, SymmetricAtLargeQuantumNumbers) {
  // n and l near 200: both orders give the same exact value, and r^2 keeps
  // its closed form.
  EXPECT_EQ(text(radial_integral(3, 200, 199, 198, 200)), text(radial_integral(3, 198, 200, 200, 199)));
  EXPECT_EQ(text(radial_integral(2, 199, 200, 200, 200)),
            text(-Surd::sqrt_of(mpq_class(200) * q(2 * 199 + 2 * 200 + 3, 2))));
}

}  // namespace
}  // namespace spme::exact
