#include "algebra/cleb.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "algebra/log_factorials.hpp"
#include "core/parity.hpp"
#include "core/racah.hpp"
#include "support/remembered.hpp"

namespace spme {

namespace {

// Doubled angular momenta stay far below this bound in any physical call; a
// sum of three of them must still fit an int.
constexpr double doubled_limit = 268435456.0;  // 2^28

// Twice an angular momentum or projection as an integer: the doubling is
// exact and the conversion truncates toward zero, so 0.3 counts as 0 and
// -0.7 as -1/2. Values whose doubled integer would not fit are refused.
bool to_doubled(double x, int& two_x) {
  const double twice = x + x;
  if (!(std::abs(twice) < doubled_limit)) return false;  // also refuses NaN
  two_x = static_cast<int>(twice);
  return true;
}

// Twice j1, m1, j2, m2, j and m.
struct Doubled {
  int two_j1, two_m1, two_j2, two_m2, two_j, two_m;
};

// Racah's formula for doubled arguments that passed every selection rule,
// with j1, j2 and j positive and j1 + j2 + j + 1 within the table. Every
// factorial is carried as its logarithm, so nothing overflows; each term of
// the alternating sum is exponentiated on its own.
double racah_sum(const Doubled& d, const std::array<double, log_factorial_count>& table) {
  // ln(n!) for an n the selection rules have made non-negative and the
  // table bound has kept within the table.
  const auto lf = [&table](int n) { return table[static_cast<std::size_t>(n)]; };
  const auto [two_j1, two_m1, two_j2, two_m2, two_j, two_m] = d;
  const RacahArguments a = racah_arguments(two_j1, two_m1, two_j2, two_m2, two_j, two_m);

  // Half the logarithm of the square of everything outside the sum; the
  // additions run from left to right, which fixes the rounding.
  const double half_log_prefactor =
      0.5 * (std::log(static_cast<double>(two_j + 1)) - lf(a.j_sum + 1) + lf(a.j1_plus_j2_minus_j) +
             lf(a.j1_minus_j2_plus_j) + lf(a.j2_plus_j_minus_j1) + lf(a.j1_plus_m1) + lf(a.j1_minus_m1) +
             lf(a.j2_plus_m2) + lf(a.j2_minus_m2) + lf(a.j_plus_m) + lf(a.j_minus_m));

  // The sum runs over every z for which no factorial argument is negative.
  double sign = parity_sign(a.z_min);
  double result = 0.0;
  for (int z = a.z_min; z <= a.z_max; ++z) {
    const double log_term = half_log_prefactor - lf(z) - lf(a.j1_plus_j2_minus_j - z) - lf(a.j1_minus_m1 - z) -
                            lf(a.j2_plus_m2 - z) - lf(a.j_minus_j2_plus_m1 + z) - lf(a.j_minus_j1_minus_m2 + z);
    result += std::exp(log_term) * sign;
    sign = -sign;
  }
  return result;
}

// <j1 m1 j2 m2 | j m>, with the log-factorial table `lf`.
double coefficient(double j1, double m1, double j2, double m2, double j, double m,
                   const std::array<double, log_factorial_count>& lf) {
  constexpr double refused = std::numeric_limits<double>::quiet_NaN();

  if (j1 < 0.0 || j2 < 0.0 || j < 0.0) return 0.0;

  int two_j1 = 0, two_m1 = 0, two_j2 = 0, two_m2 = 0, two_j = 0, two_m = 0;
  if (!to_doubled(j1, two_j1) || !to_doubled(m1, two_m1) || !to_doubled(j2, two_j2) || !to_doubled(m2, two_m2) ||
      !to_doubled(j, two_j) || !to_doubled(m, two_m)) {
    return refused;
  }

  // Selection rules, in this order; the first that fails gives zero. The
  // parity of j1 + m1 needs no rule of its own: it follows from the first,
  // second, fourth and fifth.
  if (two_m1 + two_m2 != two_m) return 0.0;         // m1 + m2 = m
  if (is_odd(two_j1 + two_j2 + two_j)) return 0.0;  // j1 + j2 + j integer
  if (std::min(two_j1 + two_j2 - two_j, two_j - std::abs(two_j2 - two_j1)) < 0) {
    return 0.0;  // triangle
  }
  if (is_odd(two_j2 + two_m2)) return 0.0;  // j2, m2 same kind
  if (is_odd(two_j + two_m)) return 0.0;    // j, m same kind
  if (std::abs(two_m1) > two_j1 || std::abs(two_m2) > two_j2 || std::abs(two_m) > two_j) {
    return 0.0;  // |m| <= j
  }

  // Coupling to or from a zero angular momentum.
  if (two_j1 == 0) return 1.0;
  if (two_j2 == 0) return 1.0;
  if (two_j == 0) {
    // The triangle rule has made j1 = j2 here.
    return parity_sign((two_j1 - two_m1) / 2) / std::sqrt(static_cast<double>(two_j2 + 1));
  }

  // Racah's formula. The largest factorial needed is (j1 + j2 + j + 1)!,
  // and the table must hold it.
  if ((two_j1 + two_j2 + two_j) / 2 + 1 >= log_factorial_count) return refused;
  return racah_sum({two_j1, two_m1, two_j2, two_m2, two_j, two_m}, lf);
}

}  // namespace

double cleb(double j1, double m1, double j2, double m2, double j, double m) {
#ifdef SPME_CLEB_TABLE_PER_CALL
  // Before anything else, the table, built afresh.
  return coefficient(j1, m1, j2, m2, j, m, build_log_factorials());
#else
  // Coefficients already computed in this thread, by the bits of their six
  // arguments. The element blocks, which remember their own results too,
  // still ask for some 5,000 coefficients on the maximal deck, about 1,000
  // different ones; the doublings and selection rules alone cost about
  // twice a look-up, and a general-case coefficient a logarithm and an
  // exponential per term on top.
  thread_local Remembered<std::array<std::uint64_t, 6>, double, 12> remembered;
  const std::array<std::uint64_t, 6> key = {std::bit_cast<std::uint64_t>(j1), std::bit_cast<std::uint64_t>(m1),
                                            std::bit_cast<std::uint64_t>(j2), std::bit_cast<std::uint64_t>(m2),
                                            std::bit_cast<std::uint64_t>(j),  std::bit_cast<std::uint64_t>(m)};
  std::uint64_t hash = 0;
  for (const std::uint64_t word : key) hash = mix_hash(hash, word);
  return remembered.get(key, hash, [&] { return coefficient(j1, m1, j2, m2, j, m, log_factorials()); });
#endif
}

}  // namespace spme
