#include "exact/clebsch_gordan.hpp"

#include <algorithm>
#include <cstdlib>

#include "exact/factorial_roots.hpp"

namespace spme::exact {

namespace {

constexpr bool is_odd(int n) { return n % 2 != 0; }

}  // namespace

Surd clebsch_gordan(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m) {
  if (two_j1 < 0 || two_j2 < 0 || two_j < 0) return {};
  if (two_m1 + two_m2 != two_m) return {};
  if (is_odd(two_j1 + two_j2 + two_j)) return {};
  if (two_j1 + two_j2 < two_j || two_j < std::abs(two_j1 - two_j2)) return {};
  if (is_odd(two_j1 + two_m1) || is_odd(two_j2 + two_m2) || is_odd(two_j + two_m)) return {};
  if (std::abs(two_m1) > two_j1 || std::abs(two_m2) > two_j2 || std::abs(two_m) > two_j) return {};

  const int j1_plus_j2_minus_j = (two_j1 + two_j2 - two_j) / 2;
  const int j1_minus_j2_plus_j = (two_j1 - two_j2 + two_j) / 2;
  const int j2_plus_j_minus_j1 = (two_j2 + two_j - two_j1) / 2;
  const int j_sum_plus_one = (two_j1 + two_j2 + two_j) / 2 + 1;
  const int j1_plus_m1 = (two_j1 + two_m1) / 2;
  const int j1_minus_m1 = (two_j1 - two_m1) / 2;
  const int j2_plus_m2 = (two_j2 + two_m2) / 2;
  const int j2_minus_m2 = (two_j2 - two_m2) / 2;
  const int j_plus_m = (two_j + two_m) / 2;
  const int j_minus_m = (two_j - two_m) / 2;

  // Everything under the square root: (2j + 1) times the triangle
  // coefficient times the six factorials of the projections.
  PrimePowers root;
  root.multiply(static_cast<unsigned long>(two_j + 1));
  root.multiply_factorial(j1_plus_j2_minus_j);
  root.multiply_factorial(j1_minus_j2_plus_j);
  root.multiply_factorial(j2_plus_j_minus_j1);
  root.multiply_factorial(j_sum_plus_one, -1);
  for (int n : {j1_plus_m1, j1_minus_m1, j2_plus_m2, j2_minus_m2, j_plus_m, j_minus_m}) {
    root.multiply_factorial(n);
  }

  // The alternating sum over every z with no negative factorial argument.
  const int j_minus_j2_plus_m1 = (two_j - two_j2 + two_m1) / 2;
  const int j_minus_j1_minus_m2 = (two_j - two_j1 - two_m2) / 2;
  const int z_min = std::max({0, -j_minus_j2_plus_m1, -j_minus_j1_minus_m2});
  const int z_max = std::min({j1_plus_j2_minus_j, j1_minus_m1, j2_plus_m2});
  mpq_class sum = 0;
  for (int z = z_min; z <= z_max; ++z) {
    const mpz_class denominator = factorial(z) * factorial(j1_plus_j2_minus_j - z) *
                                  factorial(j1_minus_m1 - z) * factorial(j2_plus_m2 - z) *
                                  factorial(j_minus_j2_plus_m1 + z) *
                                  factorial(j_minus_j1_minus_m2 + z);
    mpq_class term(is_odd(z) ? -1 : 1, 1);
    term /= denominator;
    sum += term;
  }
  return root.square_root() * sum;
}

}  // namespace spme::exact
