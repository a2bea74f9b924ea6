// The rounding decision on numbers made to sit at or next to the points
// where rounding to double changes: exact doubles, ties, values within
// 2^-200 of a tie, huge radicands, values over sqrt(pi). Each is checked
// against MPFR, which rounds a value carried at thousands of bits.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "exact/exact_number.hpp"
#include "exact/nearest_double.hpp"
#include "mpfr_exact.hpp"
#include "mpfr_reference.hpp"

namespace spme::exact {
namespace {

using test::bits_of;

mpq_class q(const mpz_class& a, const mpz_class& b) {
  mpq_class x(a, b);
  x.canonicalize();
  return x;
}

mpz_class power_of_two(long k) { return mpz_class(1) << static_cast<mp_bitcnt_t>(k); }

TEST(NearestDouble, RationalsAtAndNextToTies) {
  const mpz_class m53 = power_of_two(53);
  struct Case {
    mpq_class x;
    double expected;
  };
  const std::vector<Case> cases = {
      {q(1, 2), 0.5},
      {q(-3, 4), -0.75},
      {q(1, 3), 1.0 / 3.0},
      {q(m53 + 1, 1), 9007199254740992.0},      // tie: to the even 2^53
      {q(m53 + 3, 1), 9007199254740996.0},      // tie: to the even 2^53 + 4
      {q(2 * m53 + 2, 2), 9007199254740992.0},  // the same tie, not in lowest terms
      {q(m53 + 1, power_of_two(60)), std::ldexp(1.0, -7)},
      {q((m53 + 1) * 3 + 1, 3), 9007199254740994.0},  // just above the tie
      {q((m53 + 1) * 3 - 1, 3), 9007199254740992.0},  // just below it
      {q(-(m53 + 1), power_of_two(1100)), -std::ldexp(1.0, -1047)},
      {q(3, power_of_two(1075)), std::ldexp(1.0, -1073)},  // subnormal tie to even
      {q(1, power_of_two(1076)), 0.0},                     // below half the least
      {q(power_of_two(1024), 1), std::numeric_limits<double>::infinity()},
      {q(0, 1), 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits_of(nearest_double(c.x)), bits_of(c.expected)) << c.x.get_str();
    // Over a power of two, the dyadic rounding gives the same.
    const long k = static_cast<long>(mpz_sizeinbase(c.x.get_den().get_mpz_t(), 2)) - 1;
    if (c.x.get_den() == power_of_two(k)) {
      EXPECT_EQ(bits_of(nearest_double(c.x.get_num(), -k)), bits_of(c.expected)) << c.x.get_str();
    }
  }
}

TEST(NearestDouble, RandomRationalsAgainstMpfr) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  std::mt19937_64 random(14);
  gmp_randclass gmp_random(gmp_randinit_default);
  gmp_random.seed(14);
  for (int k = 0; k < 2000; ++k) {
    const mpz_class a = gmp_random.get_z_bits(1 + random() % 300) + 1;
    const mpz_class b = gmp_random.get_z_bits(1 + random() % 300) + 1;
    const mpq_class x = q(random() % 2 ? a : -a, b);
    test::Big reference(53);
    mpfr_set_q(reference.get(), x.get_mpq_t(), MPFR_RNDN);
    EXPECT_EQ(bits_of(nearest_double(x)), bits_of(mpfr_get_d(reference.get(), MPFR_RNDN))) << x.get_str();
    // The same numerator over a power of two, through the dyadic rounding.
    const long exponent = -static_cast<long>(random() % 400);
    const mpz_class numerator = random() % 2 ? a : -a;
    mpfr_set_z_2exp(reference.get(), numerator.get_mpz_t(), exponent, MPFR_RNDN);
    EXPECT_EQ(bits_of(nearest_double(numerator, exponent)), bits_of(mpfr_get_d(reference.get(), MPFR_RNDN)))
        << numerator.get_str() << " 2^" << exponent;
  }
#endif
}

#ifdef SPME_HAVE_MPFR
using test::mpfr_nearest;
using test::reference_bits;

// A rational within 2^-(bits) relative of target / sqrt(r) (and times
// sqrt(pi) when `over_root_pi`), so that q sqrt(r) (/ sqrt(pi)) lies that
// close to `target`.
mpq_class coefficient_near(const mpq_class& target, const mpz_class& r, bool over_root_pi, long bits) {
  test::Big y(bits + 64);
  mpfr_set_z(y.get(), r.get_mpz_t(), MPFR_RNDN);
  mpfr_rec_sqrt(y.get(), y.get(), MPFR_RNDN);
  if (over_root_pi) {
    test::Big pi(bits + 64);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_sqrt(pi.get(), pi.get(), MPFR_RNDN);
    mpfr_mul(y.get(), y.get(), pi.get(), MPFR_RNDN);
  }
  mpfr_mul_q(y.get(), y.get(), target.get_mpq_t(), MPFR_RNDN);
  mpq_class result;
  mpf_class f(0, static_cast<mp_bitcnt_t>(bits + 64));
  mpfr_get_f(f.get_mpf_t(), y.get(), MPFR_RNDN);
  result = f;
  return result;
}
#endif

// Square-free radicands: small, a product of the primes below 100, and one
// of the primes below 2000 (some 2,800 bits).
std::vector<mpz_class> radicands() {
  std::vector<mpz_class> result = {2, 3, 5, 30, 2 * 3 * 5 * 7 * 11 * 13};
  mpz_class below100 = 1;
  mpz_class below2000 = 1;
  for (unsigned long p = 2; p < 2000; ++p) {
    if (mpz_probab_prime_p(mpz_class(p).get_mpz_t(), 30) == 0) continue;
    if (p < 100) below100 *= p;
    below2000 *= p;
  }
  result.push_back(below100);
  result.push_back(below2000);
  return result;
}

TEST(NearestDouble, SurdsWithinAHairOfTiesAgainstMpfr) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  // Halfway points between neighbouring doubles, of both parities of the
  // last bit, and a few doubles themselves.
  const mpz_class m53 = power_of_two(53);
  struct Target {
    mpq_class x;
    bool halfway;
  };
  const std::vector<Target> targets = {
      {q(m53 + 1, power_of_two(53)), true},     // 1 + 2^-53: lower neighbour even
      {q(m53 + 3, power_of_two(53)), true},     // lower neighbour odd
      {q(-(m53 + 7), power_of_two(60)), true},  // negative
      {q(m53 + 5, power_of_two(20)), true},     // large
      {q(1, 3), false},
      {q(m53 - 1, power_of_two(53)), false},  // a double just below a power of two
      {q(1, 1), false},                       // a power of two
  };
  int checked = 0;
  for (const mpz_class& r : radicands()) {
    for (bool over_root_pi : {false, true}) {
      for (const auto& [target, halfway] : targets) {
        for (long bits : {60L, 120L, 200L}) {
          const ExactNumber x{Surd::term(coefficient_near(target, r, over_root_pi, bits), r), over_root_pi ? 1 : 0};
          EXPECT_EQ(bits_of(nearest_double(x)), bits_of(mpfr_nearest(x)))
              << "target " << target.get_str() << " radicand bits " << mpz_sizeinbase(r.get_mpz_t(), 2)
              << " closeness 2^-" << bits << (over_root_pi ? " over sqrt(pi)" : "");
          // The fast decision, when it decides, agrees; so close to a tie
          // it must not decide.
          const auto fast = nearest_if_certain(approximate(x), approximation_error);
          if (fast) {
            EXPECT_EQ(bits_of(*fast), bits_of(mpfr_nearest(x)));
          }
          if (bits >= 120 && halfway) {
            EXPECT_FALSE(fast.has_value());
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100);
#endif
}

TEST(NearestDouble, SumsOfSurdsAgainstMpfr) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  // sqrt 2 - sqrt 3 + 1/7 sqrt 5 - 2/3, and near-cancelling sums.
  ExactNumber x{Surd::term(1, 2) - Surd::term(1, 3) + Surd::term(q(1, 7), 5) - Surd::rational(q(2, 3)), false};
  EXPECT_EQ(bits_of(nearest_double(x)), bits_of(mpfr_nearest(x)));
  x.root_pi_divisions = 1;
  EXPECT_EQ(bits_of(nearest_double(x)), bits_of(mpfr_nearest(x)));
  // Over pi: a multipole whose radial integral carries 1/sqrt(pi) too.
  x.root_pi_divisions = 2;
  EXPECT_EQ(bits_of(nearest_double(x)), bits_of(mpfr_nearest(x)));
  const DoubleDouble over_pi = approximate(x);
  EXPECT_EQ(bits_of(*nearest_if_certain(over_pi, approximation_error)), bits_of(mpfr_nearest(x)));
  // 99/70 is a convergent of sqrt 2: sqrt 2 - 99/70 = -7.2e-5.
  const ExactNumber close{Surd::term(1, 2) - Surd::rational(q(99, 70)), false};
  EXPECT_EQ(bits_of(nearest_double(close)), bits_of(mpfr_nearest(close)));
#endif
}

TEST(NearestDouble, ExactZeroIsPositiveZero) {
  const ExactNumber zero{Surd::term(2, 2) - Surd::sqrt_of(8), true};  // 2 sqrt 2 - sqrt 8
  EXPECT_TRUE(zero.sum.is_zero());
  EXPECT_EQ(bits_of(nearest_double(zero)), bits_of(0.0));
}

TEST(PiEnclosure, HoldsPi) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  for (unsigned long bits : {10ul, 64ul, 300ul, 3000ul}) {
    const Enclosure e = pi_enclosure(bits);
    test::Big pi(static_cast<long>(bits) + 200);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_mul_2ui(pi.get(), pi.get(), bits, MPFR_RNDN);
    EXPECT_GT(mpfr_cmp_z(pi.get(), e.low.get_mpz_t()), 0) << bits;
    EXPECT_LT(mpfr_cmp_z(pi.get(), e.high.get_mpz_t()), 0) << bits;
    EXPECT_LT(e.high - e.low, 16 * bits) << bits;  // a few units per series term
  }
#endif
}

TEST(FastDecision, DecidesOnlyWhatIsCertain) {
  // 0.1 as hi + lo: the double 0.1 lies 5.55e-18 below one tenth.
  const DoubleDouble tenth = approximate({Surd::rational(q(1, 10)), false});
  EXPECT_EQ(nearest_if_certain(tenth, approximation_error), 0.1);
  // A value at a halfway point, however well known, is left to the slow path.
  const DoubleDouble halfway{1.0, 0x1p-53};
  EXPECT_FALSE(nearest_if_certain(halfway, 0x1p-100).has_value());
  // Just below 2: the step below 2 is half the step above.
  EXPECT_EQ(nearest_if_certain({2.0, -0x1p-54}, 0x1p-100), 2.0);
  EXPECT_FALSE(nearest_if_certain({2.0, -0x1p-53}, 0x1p-100).has_value());
  EXPECT_EQ(nearest_if_certain({2.0, 0x1p-53}, 0x1p-100), 2.0);
  // A bound that is too wide decides nothing.
  EXPECT_FALSE(nearest_if_certain(tenth, 0x1p-50).has_value());
}

TEST(FastDecision, ProductOfApproximationsWithinItsBound) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  const ExactNumber a{Surd::term(q(3, 7), 2) + Surd::term(q(-1, 5), 11), false};
  const ExactNumber b{Surd::term(q(5, 9), 3), true};
  const DoubleDouble p = multiply(approximate(a), approximate(b));
  const ExactNumber product = a * b;
  test::Big exact(reference_bits);
  test::Big approx(reference_bits);
  // Exact product at 4000 bits, against hi + lo.
  mpfr_set_d(approx.get(), p.hi, MPFR_RNDN);
  mpfr_add_d(approx.get(), approx.get(), p.lo, MPFR_RNDN);
  test::set_exact(exact, product);
  mpfr_sub(approx.get(), approx.get(), exact.get(), MPFR_RNDN);
  mpfr_div(approx.get(), approx.get(), exact.get(), MPFR_RNDN);
  EXPECT_LT(std::abs(mpfr_get_d(approx.get(), MPFR_RNDN)), 0x1p-98);
#endif
}

}  // namespace
}  // namespace spme::exact
