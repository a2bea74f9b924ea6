// Approximations with a bound on their relative error, through chains of
// products like those of the m-scheme elements (radial factor, angular
// factor, length, 3j symbol, Cartesian factor): each product lies within its
// stated bound of the exact value, which MPFR carries at 4000 bits; zeros
// stay exact zeros, factors beyond the range of the splitting leave the
// decision to the slow path, and ties are never decided.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "exact/approximation.hpp"
#include "exact/radial_power.hpp"
#include "exact/wigner_symbols.hpp"
#include "mpfr_exact.hpp"
#include "mpfr_reference.hpp"

namespace spme::exact {
namespace {

using test::bits_of;

mpq_class q(long a, long b) {
  mpq_class x(a, b);
  x.canonicalize();
  return x;
}

ExactNumber surd(const Surd& x) { return {x, 0}; }

TEST(Approximations, ChainsOfProductsWithinTheirBounds) {
  SPME_REQUIRE_MPFR();
#ifdef SPME_HAVE_MPFR
  const std::vector<std::vector<ExactNumber>> chains = {
      {radial_integral(2, 3, 2, 4, 2), surd(three_j(5, 4, 3, -1, 2, -1)), surd(Surd::rational(q(1, 3)))},
      {radial_integral(4, 7, 1, 5, 2), surd(six_j(2, 3, 1, 5, 4, 4)), surd(three_j(9, 4, 7, 3, -2, -1)),
       surd(Surd::sqrt_of(q(1, 2)))},
      {radial_integral(5, 2, 0, 3, 3), radial_integral(3, 2, 0, 6, 2), surd(Surd::rational(q(-7, 11)))},
      {surd(Surd::term(q(123456789, 1000), 2 * 3 * 5 * 7 * 11 * 13)), surd(Surd::term(q(-1, 97), 101)),
       surd(three_j(61, 4, 57, -31, 2, 29)), surd(Surd::rational(q(81, 16)))},
  };
  for (const auto& chain : chains) {
    ExactNumber exact = chain.front();
    Approximation approximation = approximation_of(chain.front());
    for (std::size_t k = 1; k < chain.size(); ++k) {
      exact = exact * chain[k];
      approximation = approximation * approximation_of(chain[k]);
    }
    ASSERT_FALSE(exact.sum.is_zero());
    test::Big reference(test::reference_bits);
    test::set_exact(reference, exact);
    test::Big error(test::reference_bits);
    mpfr_set_d(error.get(), approximation.value.hi, MPFR_RNDN);
    mpfr_add_d(error.get(), error.get(), approximation.value.lo, MPFR_RNDN);
    mpfr_sub(error.get(), error.get(), reference.get(), MPFR_RNDN);
    const double relative = std::abs(mpfr_get_d(error.get(), MPFR_RNDN) / approximation.value.hi);
    EXPECT_LE(relative, approximation.error) << chain.size() << " factors";
    EXPECT_LT(approximation.error, 0x1p-96) << "too wide to decide";
    const auto decided = nearest_if_certain(approximation);
    ASSERT_TRUE(decided.has_value());
    EXPECT_EQ(bits_of(*decided), bits_of(test::mpfr_nearest(exact)));
  }
#endif
}

TEST(Approximations, ZerosAndFactorsOutOfRange) {
  const Approximation two = approximation_of(surd(Surd::term(1, 2)));
  const Approximation zero = approximation_of(ExactNumber{});
  EXPECT_TRUE((two * zero).is_zero());
  EXPECT_EQ(bits_of(*nearest_if_certain(zero * two)), bits_of(0.0));
  // 2^-500 sqrt 2: beyond the splitting's range, so only the sign is known.
  mpq_class tiny(1);
  mpq_div_2exp(tiny.get_mpq_t(), tiny.get_mpq_t(), 500);
  const Approximation small = -approximation_of(surd(Surd::term(tiny, 2)));
  const Approximation product = small * two;
  EXPECT_FALSE(product.is_zero());
  EXPECT_LT(product.value.hi, 0.0);
  EXPECT_FALSE(nearest_if_certain(product).has_value());
}

// (sqrt2 / 2)(sqrt2 (1 + 2^-53)) = 1 + 2^-53, halfway between 1 and the next
// double: no approximation may decide it (the slow path rounds it to even).
TEST(Approximations, TiesAreLeftToTheSlowPath) {
  mpq_class above(1);
  mpq_div_2exp(above.get_mpq_t(), above.get_mpq_t(), 53);
  above += 1;
  const ExactNumber x = surd(Surd::term(q(1, 2), 2));
  const ExactNumber y = surd(Surd::term(above, 2));
  EXPECT_FALSE(nearest_if_certain(approximation_of(x) * approximation_of(y)).has_value());
  EXPECT_EQ(nearest_double(x * y), 1.0);
}

}  // namespace
}  // namespace spme::exact
