// Rationals of factorials kept as prime exponents: the quotient they give
// must be the one GMP's own factorials give, on both sides of the table of
// small arguments, and a numerator beyond 64 bits must still be cancelled
// down when the denominator's primes divide it.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/prime_exponents.hpp"

namespace spme::exact {
namespace {

mpz_class gmp_factorial(int n) {
  mpz_class f;
  mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(n));
  return f;
}

mpz_class from_wide(std::uint64_t x) { return mpz_class(std::to_string(x)); }

struct FactorialPower {
  int n;
  int times;
};

TEST(PrimeExponents, FactorialQuotientsAreGmpFactorials) {
  const std::vector<std::vector<FactorialPower>> cases = {
      {{20, 1}},              // 20!, the largest factorial in 64 bits
      {{0, 1}, {1, -1}},      // 0! / 1! = 1
      {{10, 2}, {9, -2}},     // 100
      {{62, 1}, {60, -1}},    // inside the table
      {{255, 1}, {253, -1}},  // its last row
      {{256, 1}, {254, -1}},  // the first argument beyond it
      {{300, 1}, {297, -1}},  // beyond it on both sides
      {{1023, 1}, {1021, -2}, {1022, 1}},
      {{40, 1}, {20, -2}},            // a central binomial coefficient
      {{31, 2}, {15, -2}, {16, -2}},  // the square of one with an odd top
      {{7, -1}, {9, 1}},              // arguments in any order
  };
  for (const auto& factors : cases) {
    PrimeExponents e;
    mpq_class expected = 1;
    int largest = 1;
    std::string name;
    for (const auto& [n, times] : factors) {
      e.factorial(n, times);
      const mpz_class f = gmp_factorial(n);
      for (int k = 0; k < (times < 0 ? -times : times); ++k) expected *= times < 0 ? mpq_class(1, f) : mpq_class(f);
      expected.canonicalize();
      largest = std::max(largest, n);
      name += "(" + std::to_string(n) + "!)^" + std::to_string(times) + " ";
    }
    const auto ratio = e.times_square(1, largest);
    ASSERT_TRUE(ratio) << name;
    EXPECT_EQ(from_wide(ratio->numerator), expected.get_num()) << name;
    EXPECT_EQ(from_wide(ratio->denominator), expected.get_den()) << name;
  }
}

TEST(PrimeExponents, CancelsANumeratorBeyond64Bits) {
  // 3^42 is above 2^64, 3^39 below it.
  Wide square = 1;
  for (int k = 0; k < 42; ++k) square *= 3;
  PrimeExponents e;
  ASSERT_TRUE(e.integer(27, -1));
  e.factorial(4, -1);  // 24 = 2^3 * 3
  const auto ratio = e.times_square(square, 4);
  ASSERT_TRUE(ratio);
  mpz_class three_38;
  mpz_ui_pow_ui(three_38.get_mpz_t(), 3, 38);
  EXPECT_EQ(from_wide(ratio->numerator), three_38);
  EXPECT_EQ(ratio->denominator, 8u);

  // Nothing to cancel it with: it does not fit.
  PrimeExponents none;
  EXPECT_FALSE(none.times_square(square, 4));
}

}  // namespace
}  // namespace spme::exact
