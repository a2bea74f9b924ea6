#include "exact/coupling_square.hpp"

#include <array>
#include <cstdlib>
#include <numeric>

#include "core/parity.hpp"
#include "core/racah.hpp"
#include "exact/prime_exponents.hpp"

namespace spme::exact {

std::optional<SquaredCoupling> clebsch_gordan_square(int two_j1, int two_m1, int two_j2, int two_m2, int two_j,
                                                     int two_m) {
  // The selection rules, as clebsch_gordan applies them.
  if (two_j1 < 0 || two_j2 < 0 || two_j < 0) return SquaredCoupling{};
  if (two_m1 + two_m2 != two_m) return SquaredCoupling{};
  if (is_odd(two_j1 + two_j2 + two_j)) return SquaredCoupling{};
  if (two_j1 + two_j2 < two_j || two_j < std::abs(two_j1 - two_j2)) return SquaredCoupling{};
  if (is_odd(two_j1 + two_m1) || is_odd(two_j2 + two_m2) || is_odd(two_j + two_m)) return SquaredCoupling{};
  if (std::abs(two_m1) > two_j1 || std::abs(two_m2) > two_j2 || std::abs(two_m) > two_j) return SquaredCoupling{};

  const RacahArguments a = racah_arguments(two_j1, two_m1, two_j2, two_m2, two_j, two_m);
  if (a.j_sum + 1 >= prime_limit) return std::nullopt;

  // The six factorial arguments of the term z; the first three fall with
  // z, the last three rise.
  const auto arguments = [&](int z) -> std::array<int, 6> {
    return {a.j1_plus_j2_minus_j - z, a.j1_minus_m1 - z,        a.j2_plus_m2 - z, z,
            a.j_minus_j2_plus_m1 + z, a.j_minus_j1_minus_m2 + z};
  };
  const std::array<int, 6> first = arguments(a.z_min);
  const int terms = a.z_max - a.z_min + 1;

  // Term t relative to the first: the falling factorials give the integer
  // f(t) = prod over the first three of x (x - 1) ... (x - t + 1), the
  // rising ones the integer g(t) = prod over the last three of
  // (x + 1) ... (x + t), each g(t) dividing g(last). Over the common
  // denominator g(last) the sum is the integer
  //   sum_t (-1)^t f(t) g(last) / g(t).
  std::array<Wide, 8> falling{};  // f(t)
  std::array<Wide, 8> rising{};   // g(t)
  if (terms > static_cast<int>(falling.size())) return std::nullopt;
  falling[0] = rising[0] = 1;
  for (int t = 1; t < terms; ++t) {
    Wide f = falling[static_cast<std::size_t>(t - 1)];
    Wide g = rising[static_cast<std::size_t>(t - 1)];
    for (int i = 0; i < 3; ++i) {
      const auto down = times(f, static_cast<Wide>(first[static_cast<std::size_t>(i)] - (t - 1)));
      const auto up = times(g, static_cast<Wide>(first[static_cast<std::size_t>(i + 3)] + t));
      if (!down || !up) return std::nullopt;
      f = *down;
      g = *up;
    }
    falling[static_cast<std::size_t>(t)] = f;
    rising[static_cast<std::size_t>(t)] = g;
  }
  const Wide common = rising[static_cast<std::size_t>(terms - 1)];
  // The alternating sum as a positive and a negative part.
  Wide plus = 0;
  Wide minus = 0;
  for (int t = 0; t < terms; ++t) {
    const auto term = times(falling[static_cast<std::size_t>(t)], common / rising[static_cast<std::size_t>(t)]);
    if (!term) return std::nullopt;
    Wide& part = t % 2 == 0 ? plus : minus;
    if (__builtin_add_overflow(part, *term, &part)) return std::nullopt;
  }
  if (plus == minus) return SquaredCoupling{};
  // The sign of the coefficient: that of the sum, times (-1)^z_min.
  const bool sum_negative = minus > plus;
  const Wide sum = sum_negative ? minus - plus : plus - minus;
  const int sign = (sum_negative != is_odd(a.z_min)) ? -1 : 1;

  // The square: (2j + 1) (j1 + j2 - j)! (j1 - j2 + j)! (j2 + j - j1)! /
  // (j1 + j2 + j + 1)! times the six projection factorials, over the
  // square of the first term's six factorials and of g(last), times sum^2.
  PrimeExponents e;
  if (!e.integer(static_cast<std::uint64_t>(two_j + 1), 1)) return std::nullopt;
  e.factorial(a.j1_plus_j2_minus_j, 1);
  e.factorial(a.j1_minus_j2_plus_j, 1);
  e.factorial(a.j2_plus_j_minus_j1, 1);
  e.factorial(a.j_sum + 1, -1);
  for (int n : {a.j1_plus_m1, a.j1_minus_m1, a.j2_plus_m2, a.j2_minus_m2, a.j_plus_m, a.j_minus_m}) e.factorial(n, 1);
  for (int n : first) e.factorial(n, -2);
  // g(last) is a product of integers below prime_limit: factored one by
  // one.
  for (int t = 1; t < terms; ++t)
    for (int i = 3; i < 6; ++i)
      if (!e.integer(static_cast<std::uint64_t>(first[static_cast<std::size_t>(i)] + t), -2)) return std::nullopt;

  // sum^2 times the rational of the exponents. No factorial argument or
  // factor of g(last) exceeds j1 + j2 + j + 1.
  const auto sum_squared = times(sum, sum);
  if (!sum_squared) return std::nullopt;
  const auto ratio = e.times_square(*sum_squared, a.j_sum + 1);
  if (!ratio) return std::nullopt;
  return SquaredCoupling{sign, ratio->numerator, ratio->denominator};
}

std::optional<SquaredCoupling> operator*(const SquaredCoupling& x, const SquaredCoupling& y) {
  if (x.sign == 0 || y.sign == 0) return SquaredCoupling{};
  // Cancelled crosswise, the product of two fractions in lowest terms is in
  // lowest terms.
  const std::uint64_t a = std::gcd(x.numerator, y.denominator);
  const std::uint64_t b = std::gcd(y.numerator, x.denominator);
  SquaredCoupling product{x.sign * y.sign, 0, 0};
  if (__builtin_mul_overflow(x.numerator / a, y.numerator / b, &product.numerator) ||
      __builtin_mul_overflow(x.denominator / b, y.denominator / a, &product.denominator))
    return std::nullopt;
  return product;
}

SquaredCoupling rational_square(long long p, long long q) {
  if (p == 0) return SquaredCoupling{};
  const auto magnitude = static_cast<std::uint64_t>(p < 0 ? -p : p);
  const auto denominator = static_cast<std::uint64_t>(q);
  const std::uint64_t g = std::gcd(magnitude, denominator);
  const std::uint64_t n = magnitude / g;
  const std::uint64_t d = denominator / g;
  return {p < 0 ? -1 : 1, n * n, d * d};
}

}  // namespace spme::exact
