// The fast path of the quadrupole's angular parts: Clebsch-Gordan
// coefficients as sign and exact square in machine integers, which must be
// the general exact coefficient (GMP, itself checked against the 50-digit
// table) squared, and the double-double root of a ratio, which must lie
// within its stated bound of the exact root (checked in exact rationals).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "exact/clebsch_gordan.hpp"
#include "exact/coupling_square.hpp"
#include "exact/exact_elements.hpp"
#include "exact/radial.hpp"
#include "exact/radial_square.hpp"
#include "exact/ratio_root.hpp"
#include "mpfr_reference.hpp"

namespace spme::exact {
namespace {

// The general coefficient as sign and square: zero, or q sqrt(r) with
// square q^2 r.
void expect_same_square(int j1, int m1, int j2, int m2, int j, int m) {
  const std::optional<SquaredCoupling> fast = clebsch_gordan_square(j1, m1, j2, m2, j, m);
  ASSERT_TRUE(fast) << j1 << ' ' << m1 << ' ' << j2 << ' ' << m2 << ' ' << j << ' ' << m << ": did not fit";
  const Surd general = clebsch_gordan(j1, m1, j2, m2, j, m);
  if (general.is_zero()) {
    EXPECT_EQ(fast->sign, 0) << j1 << ' ' << m1 << ' ' << j2 << ' ' << m2 << ' ' << j << ' ' << m;
    return;
  }
  ASSERT_EQ(general.terms().size(), 1u);
  const SurdTerm& term = general.terms().front();
  const mpq_class square = term.coefficient * term.coefficient * mpq_class(term.radicand);
  EXPECT_EQ(fast->sign, sgn(term.coefficient)) << j1 << ' ' << m1 << ' ' << j2 << ' ' << m2 << ' ' << j << ' ' << m;
  EXPECT_EQ(mpz_class(fast->numerator), square.get_num()) << j1 << ' ' << m1 << ' ' << j2 << ' ' << m2 << ' ' << j;
  EXPECT_EQ(mpz_class(fast->denominator), square.get_den()) << j1 << ' ' << m1 << ' ' << j2 << ' ' << m2 << ' ' << j;
}

// Every coefficient with j1, j2 up to 6 and every j and m, zeros of the
// selection rules included (wrong parities, projections that do not add
// up, broken triangles, |m| beyond j).
TEST(CouplingSquare, EqualsTheGeneralCoefficientForSmallArguments) {
  for (int j1 = 0; j1 <= 12; ++j1)
    for (int j2 = 0; j2 <= 12; ++j2)
      for (int j = 0; j <= 26; ++j)
        for (int m1 = -j1 - 1; m1 <= j1 + 1; ++m1)
          for (int m2 = -j2 - 1; m2 <= j2 + 1; ++m2) {
            expect_same_square(j1, m1, j2, m2, j, m1 + m2);
            if (HasFatalFailure()) return;
          }
  expect_same_square(4, 2, 4, 2, 4, 2);
  expect_same_square(4, 2, 4, 2, 4, 0);  // projections that do not add up
}

// The couplings the quadrupole and spin elements take, for j up to 201/2
// (N <= 100), each at every projection: they always fit.
TEST(CouplingSquare, FitsTheQuadrupoleAndSpinCouplingsOfLargeShells) {
  for (int j1 : {59, 101, 150, 199, 201})
    for (int j2 = j1 - 4; j2 <= j1 + 4; j2 += 2)
      for (int m1 = -j1; m1 <= j1; m1 += 2)
        for (int mu = 0; mu <= 4; mu += 2) {
          expect_same_square(j1, m1, j2, mu - m1, 4, mu);
          if (HasFatalFailure()) return;
        }
  for (int l2 : {60, 120, 200})
    for (int j = l2 - 1; j <= l2 + 1; j += 2)
      for (int m = -j; m <= j; m += 2)
        for (int s = -1; s <= 1; s += 2) {
          expect_same_square(1, s, l2, m - s, j, m);
          if (HasFatalFailure()) return;
        }
}

// Beyond what machine integers hold (factorial arguments over a thousand, or
// a long alternating sum), nothing instead of a wrong value.
TEST(CouplingSquare, RefusesWhatMayNotFit) {
  EXPECT_FALSE(clebsch_gordan_square(2001, 1, 2001, -1, 4, 0));
  const std::optional<SquaredCoupling> long_sum = clebsch_gordan_square(120, 0, 120, 0, 120, 0);
  if (long_sum) {
    const Surd general = clebsch_gordan(120, 0, 120, 0, 120, 0);
    const SurdTerm& term = general.terms().front();
    const mpq_class square = term.coefficient * term.coefficient * mpq_class(term.radicand);
    EXPECT_EQ(mpz_class(long_sum->numerator), square.get_num());
    EXPECT_EQ(mpz_class(long_sum->denominator), square.get_den());
  }
}

// The r^2 radial integrals as sign and square against the general exact
// integral (radial_r2, GMP) squared: every pair of N <= 60 and of the
// shells N = 98..100 within the rule (|l - l'| <= 2, |N - N'| <= 2), and
// the zeros beyond it (opposite parity, too far apart).
TEST(RadialSquare, EqualsTheGeneralIntegral) {
  const auto check = [](int n1, int l1, int n2, int l2) {
    const std::optional<SquaredCoupling> fast = radial_r2_square(n1, l1, n2, l2);
    ASSERT_TRUE(fast) << n1 << ' ' << l1 << ' ' << n2 << ' ' << l2 << ": did not fit";
    const Surd general = radial_r2(n1, l1, n2, l2);
    if (general.is_zero()) {
      EXPECT_EQ(fast->sign, 0) << n1 << ' ' << l1 << ' ' << n2 << ' ' << l2;
      return;
    }
    ASSERT_EQ(general.terms().size(), 1u);
    const SurdTerm& term = general.terms().front();
    const mpq_class square = term.coefficient * term.coefficient * mpq_class(term.radicand);
    EXPECT_EQ(fast->sign, sgn(term.coefficient)) << n1 << ' ' << l1 << ' ' << n2 << ' ' << l2;
    EXPECT_EQ(mpz_class(fast->numerator), square.get_num()) << n1 << ' ' << l1 << ' ' << n2 << ' ' << l2;
    EXPECT_EQ(mpz_class(fast->denominator), square.get_den()) << n1 << ' ' << l1 << ' ' << n2 << ' ' << l2;
  };
  for (int quanta = 0; quanta <= 100; ++quanta) {
    if (quanta > 60 && quanta < 98) continue;
    for (int l1 = quanta % 2; l1 <= quanta; l1 += 2)
      for (int l2 = std::max(0, l1 - 3); l2 <= l1 + 3; ++l2)
        for (int quanta2 = std::max(l2, quanta - 4); quanta2 <= quanta + 4; ++quanta2) {
          if ((quanta2 - l2) % 2 != 0) continue;
          check((quanta - l1) / 2, l1, (quanta2 - l2) / 2, l2);
          if (HasFatalFailure()) return;
        }
  }
  EXPECT_THROW(radial_r2_square(-1, 0, 0, 0), std::domain_error);
}

// hi + lo = sqrt(n / d)(1 + e) with |e| <= ratio_root_error: in exact
// rationals, (hi + lo)^2 d - n = n (2e + e^2), so |(hi + lo)^2 d - n| <=
// n (2 ratio_root_error + ratio_root_error^2).
void expect_within_bound(std::uint64_t n, std::uint64_t d) {
  const DoubleDouble r = root_of_ratio(n, d);
  const mpq_class v = mpq_class(r.hi) + mpq_class(r.lo);
  const mpq_class miss = abs(v * v * mpq_class(mpz_class(d)) - mpq_class(mpz_class(n)));
  const mpq_class bound = mpq_class(mpz_class(n)) *
                          (2 * mpq_class(ratio_root_error) + mpq_class(ratio_root_error) * mpq_class(ratio_root_error));
  EXPECT_LE(miss, bound) << n << " / " << d;
  // Normalised: lo at most half an ulp of hi.
  EXPECT_LE(std::abs(r.lo), std::abs(std::nextafter(r.hi, 2 * r.hi) - r.hi) / 2) << n << " / " << d;
}

// The double-double 1/sqrt(pi) of the radial factors, within 2^-108 of
// MPFR's at 400 bits.
TEST(RatioRoot, InverseRootOfPi) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  mpfr_t exact;
  mpfr_t approximation;
  mpfr_t miss;
  mpfr_inits2(400, exact, approximation, miss, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(exact, MPFR_RNDN);
  mpfr_rec_sqrt(exact, exact, MPFR_RNDN);
  mpfr_set_d(approximation, inverse_root_pi.hi, MPFR_RNDN);
  mpfr_add_d(approximation, approximation, inverse_root_pi.lo, MPFR_RNDN);
  mpfr_sub(miss, approximation, exact, MPFR_RNDN);
  mpfr_div(miss, miss, exact, MPFR_RNDN);
  EXPECT_LE(std::abs(mpfr_get_d(miss, MPFR_RNDN)), 0x1p-108);
  EXPECT_EQ(inverse_root_pi.hi, mpfr_get_d(exact, MPFR_RNDN)) << "hi is the nearest double";
  mpfr_clears(exact, approximation, miss, static_cast<mpfr_ptr>(nullptr));
#endif
}

TEST(RatioRoot, WithinItsBound) {
  const std::uint64_t top = ratio_root_limit;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> edges = {
      {1, 1},         {2, 1},       {1, 2}, {3, 5}, {4, 9},  {top, 1},  {1, top}, {top - 1, top},
      {top, top - 1}, {top - 1, 3}, {1, 3}, {2, 3}, {7, 20}, {49, 100}, {100, 49}};
  for (const auto& [n, d] : edges) expect_within_bound(n, d);
  std::mt19937_64 random(13);
  for (int k = 0; k < 20000; ++k) {
    // Sizes spread over the whole range.
    const std::uint64_t n = 1 + (random() >> (11 + random() % 53));
    const std::uint64_t d = 1 + (random() >> (11 + random() % 53));
    expect_within_bound(n, d);
  }
}

// The elements the fast paths give (angular parts and shells from signed
// squares, rounded from double-double roots) against the exact values
// rounded exactly, on every pair of N <= 5 with every projection of either
// sign, both phase flags: the same bits. Also checks the shells' signs
// for m < 0, which the half-basis never reaches.
TEST(FastPaths, GiveTheBitsOfTheExactValues) {
  std::vector<Orbit> orbits;
  for (int big_n = 0; big_n <= 5; ++big_n)
    for (int l = big_n % 2; l <= big_n; l += 2)
      for (int jh = l + 1; jh >= std::max(1, l); --jh)
        for (int mh = jh; mh >= 1 - jh; --mh) orbits.push_back({(big_n - l) / 2 + 1, l, jh, mh});
  ExactElements fast(RoundingPaths::fast_then_slow);
  ExactElements slow(RoundingPaths::slow_only);
  // The ten elements of a pair, Y0..Y4 then Jx, Jy, Sx, Sy, Sz, as bits.
  const auto elements = [](ExactElements& exact, const Orbit& row, const Orbit& column, bool phase) {
    const QuadrupoleElements q = exact.quadrupole(row, column, phase);
    const AngularSpinElements a = exact.angular_spin(row, column, false);
    std::array<std::uint64_t, 10> bits{};
    std::size_t k = 0;
    for (double v : {q.y0, q.y1, q.y2, q.y3, q.y4, a.jx, a.jy, a.sx, a.sy, a.sz})
      bits[k++] = std::bit_cast<std::uint64_t>(v);
    return bits;
  };
  for (const Orbit& row : orbits)
    for (const Orbit& column : orbits)
      for (const bool phase : {false, true})
        ASSERT_EQ(elements(fast, row, column, phase), elements(slow, row, column, phase))
            << row.n << ' ' << row.l << ' ' << row.jh << ' ' << row.mh << " / " << column.n << ' ' << column.l << ' '
            << column.jh << ' ' << column.mh << (phase ? ", phase" : "");
  EXPECT_EQ(fast.counts().slow, 0u) << "the fast paths decided every element";
  EXPECT_GT(fast.counts().fast, 0u);
}

}  // namespace
}  // namespace spme::exact
