#include "exact/clebsch_gordan.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/parity.hpp"
#include "core/racah.hpp"
#include "exact/factorial_roots.hpp"

namespace spme::exact {

namespace {}  // namespace

Surd clebsch_gordan(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m) {
  if (two_j1 < 0 || two_j2 < 0 || two_j < 0) return {};
  if (two_m1 + two_m2 != two_m) return {};
  if (is_odd(two_j1 + two_j2 + two_j)) return {};
  if (two_j1 + two_j2 < two_j || two_j < std::abs(two_j1 - two_j2)) return {};
  if (is_odd(two_j1 + two_m1) || is_odd(two_j2 + two_m2) || is_odd(two_j + two_m)) return {};
  if (std::abs(two_m1) > two_j1 || std::abs(two_m2) > two_j2 || std::abs(two_m) > two_j) return {};

  const RacahArguments a = racah_arguments(two_j1, two_m1, two_j2, two_m2, two_j, two_m);

  // Everything under the square root: (2j + 1) times the triangle
  // coefficient times the six factorials of the projections.
  PrimePowers root;
  root.multiply(static_cast<unsigned long>(two_j + 1));
  root.multiply_factorial(a.j1_plus_j2_minus_j);
  root.multiply_factorial(a.j1_minus_j2_plus_j);
  root.multiply_factorial(a.j2_plus_j_minus_j1);
  root.multiply_factorial(a.j_sum + 1, -1);
  for (int n : {a.j1_plus_m1, a.j1_minus_m1, a.j2_plus_m2, a.j2_minus_m2, a.j_plus_m, a.j_minus_m}) {
    root.multiply_factorial(n);
  }

  // The alternating sum over every z with no negative factorial argument.
  // Over the common denominator D = product of the six largest factorials
  // each term is the integer product of the factors that its own
  // factorials lack: no fraction until the end.
  const auto arguments = [&](int z) -> std::array<int, 6> {
    return {z,
            a.j1_plus_j2_minus_j - z,
            a.j1_minus_m1 - z,
            a.j2_plus_m2 - z,
            a.j_minus_j2_plus_m1 + z,
            a.j_minus_j1_minus_m2 + z};
  };
  const std::array<int, 6> at_low = arguments(a.z_min);
  const std::array<int, 6> at_high = arguments(a.z_max);
  std::array<int, 6> largest{};
  mpz_class denominator = 1;
  for (std::size_t i = 0; i < 6; ++i) {
    largest[i] = std::max(at_low[i], at_high[i]);
    denominator *= factorial(largest[i]);
  }
  mpz_class numerator = 0;
  mpz_class term;
  for (int z = a.z_min; z <= a.z_max; ++z) {
    term = 1;
    const std::array<int, 6> factorials = arguments(z);
    for (std::size_t i = 0; i < 6; ++i) {
      for (int k = factorials[i] + 1; k <= largest[i]; ++k) term *= static_cast<unsigned long>(k);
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
