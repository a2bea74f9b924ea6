#include "exact/clebsch_gordan.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/parity.hpp"
#include "exact/factorial_roots.hpp"

namespace spme::exact {

namespace {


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
  // Over the common denominator D = product of the six largest factorials
  // each term is the integer product of the factors that its own
  // factorials lack: no fraction until the end.
  const auto arguments = [&](int z) -> std::array<int, 6> {
    return {
        z, j1_plus_j2_minus_j - z, j1_minus_m1 - z, j2_plus_m2 - z, j_minus_j2_plus_m1 + z, j_minus_j1_minus_m2 + z};
  };
  const std::array<int, 6> at_low = arguments(z_min);
  const std::array<int, 6> at_high = arguments(z_max);
  std::array<int, 6> largest{};
  mpz_class denominator = 1;
  for (std::size_t i = 0; i < 6; ++i) {
    largest[i] = std::max(at_low[i], at_high[i]);
    denominator *= factorial(largest[i]);
  }
  mpz_class numerator = 0;
  mpz_class term;
  for (int z = z_min; z <= z_max; ++z) {
    term = 1;
    const std::array<int, 6> a = arguments(z);
    for (std::size_t i = 0; i < 6; ++i) {
      for (int k = a[i] + 1; k <= largest[i]; ++k) term *= static_cast<unsigned long>(k);
    }
    if (is_odd(z)) {
      numerator -= term;
    } else {
      numerator += term;
    }
  }
  mpq_class sum(numerator, denominator);
  sum.canonicalize();
  return root.square_root() * sum;
}

}  // namespace spme::exact
