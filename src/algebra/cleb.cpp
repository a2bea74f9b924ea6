#include "algebra/cleb.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "algebra/log_factorials.hpp"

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

constexpr bool is_odd(int n) { return n % 2 != 0; }

// (-1)^n as an exact double.
constexpr double phase(int n) { return is_odd(n) ? -1.0 : 1.0; }

// Twice j1, m1, j2, m2, j and m.
struct Doubled {
  int two_j1, two_m1, two_j2, two_m2, two_j, two_m;
};

// Racah's formula for doubled arguments that passed every selection rule,
// with j1, j2 and j positive and j1 + j2 + j + 1 within the table. Every
// factorial is carried as its logarithm, so nothing overflows; each term of
// the alternating sum is exponentiated on its own.
double racah_sum(const Doubled& d, const std::array<double, log_factorial_count>& lf) {
  const auto [two_j1, two_m1, two_j2, two_m2, two_j, two_m] = d;
  const int j_sum = (two_j1 + two_j2 + two_j) / 2;

  const int j1_plus_j2_minus_j = (two_j1 + two_j2 - two_j) / 2;
  const int j1_minus_j2_plus_j = (two_j1 - two_j2 + two_j) / 2;
  const int j2_plus_j_minus_j1 = (two_j2 + two_j - two_j1) / 2;
  const int j1_plus_m1 = (two_j1 + two_m1) / 2;
  const int j1_minus_m1 = (two_j1 - two_m1) / 2;
  const int j2_plus_m2 = (two_j2 + two_m2) / 2;
  const int j2_minus_m2 = (two_j2 - two_m2) / 2;
  const int j_plus_m = (two_j + two_m) / 2;
  const int j_minus_m = (two_j - two_m) / 2;

  // Half the logarithm of the square of everything outside the sum; the
  // additions run from left to right, which fixes the rounding.
  const double half_log_prefactor =
      0.5 * (std::log(static_cast<double>(two_j + 1)) - lf[j_sum + 1] +
             lf[j1_plus_j2_minus_j] + lf[j1_minus_j2_plus_j] + lf[j2_plus_j_minus_j1] +
             lf[j1_plus_m1] + lf[j1_minus_m1] + lf[j2_plus_m2] + lf[j2_minus_m2] +
             lf[j_plus_m] + lf[j_minus_m]);

  // The sum runs over every z for which no factorial argument is negative.
  const int z_low_by_m1 = (two_j2 - two_j - two_m1) / 2;  // j2 - j - m1
  const int z_low_by_m2 = (two_j1 - two_j + two_m2) / 2;  // j1 - j + m2
  const int z_min = std::max({0, z_low_by_m1, z_low_by_m2});
  const int z_max = std::min({j1_plus_j2_minus_j, j1_minus_m1, j2_plus_m2});
  const int j_minus_j2_plus_m1 = -z_low_by_m1;
  const int j_minus_j1_minus_m2 = -z_low_by_m2;

  double sign = phase(z_min);
  double result = 0.0;
  for (int z = z_min; z <= z_max; ++z) {
    const double log_term = half_log_prefactor - lf[z] - lf[j1_plus_j2_minus_j - z] -
                            lf[j1_minus_m1 - z] - lf[j2_plus_m2 - z] -
                            lf[j_minus_j2_plus_m1 + z] - lf[j_minus_j1_minus_m2 + z];
    result += std::exp(log_term) * sign;
    sign = -sign;
  }
  return result;
}

// General-case coefficients already computed in this thread, by their exact
// doubled arguments. The pair loop of pass one makes some 35,000 calls of the
// general case on the maximal deck but needs only about 1,000 different
// ones; each costs a logarithm and an exponential per term. The selection
// rules in front stay cheaper than a look-up and are not remembered. 4,096
// slots keep the misses near that 1,000 (1,024 slots: 3,400).
class RememberedCouplings {
 public:
  static bool rememberable(const Doubled& d) {
    // 9 bits for a positive j, 10 for a projection |m| <= j.
    return d.two_j1 < 512 && d.two_j2 < 512 && d.two_j < 512;
  }

  // Only for rememberable arguments.
  double get(const Doubled& d) {
    // j1 > 0, so no key is 0, the key of an empty slot.
    const auto bits = [](int x) { return static_cast<std::uint64_t>(x); };
    const std::uint64_t key = bits(d.two_j1) << 48 | bits(d.two_m1 + 512) << 38 |
                              bits(d.two_j2) << 29 | bits(d.two_m2 + 512) << 19 |
                              bits(d.two_j) << 10 | bits(d.two_m + 512);
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15u) >> (64 - slot_bits)];
    if (slot.key != key) slot = {key, racah_sum(d, log_factorials())};
    return slot.value;
  }

 private:
  // One coefficient per slot; a newer key takes the slot over.
  static constexpr int slot_bits = 12;
  struct Slot {
    std::uint64_t key = 0;
    double value = 0.0;
  };
  std::array<Slot, std::size_t{1} << slot_bits> slots_{};
};

}  // namespace

double cleb(double j1, double m1, double j2, double m2, double j, double m) {
  constexpr double refused = std::numeric_limits<double>::quiet_NaN();
#ifdef SPME_CLEB_TABLE_PER_CALL
  const std::array<double, log_factorial_count> lf = build_log_factorials();
#endif

  if (j1 < 0.0 || j2 < 0.0 || j < 0.0) return 0.0;

  int two_j1 = 0, two_m1 = 0, two_j2 = 0, two_m2 = 0, two_j = 0, two_m = 0;
  if (!to_doubled(j1, two_j1) || !to_doubled(m1, two_m1) || !to_doubled(j2, two_j2) ||
      !to_doubled(m2, two_m2) || !to_doubled(j, two_j) || !to_doubled(m, two_m)) {
    return refused;
  }

  // Selection rules, in this order; the first that fails gives zero. The
  // parity of j1 + m1 needs no rule of its own: it follows from the first,
  // second, fourth and fifth.
  if (two_m1 + two_m2 != two_m) return 0.0;                    // m1 + m2 = m
  if (is_odd(two_j1 + two_j2 + two_j)) return 0.0;             // j1 + j2 + j integer
  if (std::min(two_j1 + two_j2 - two_j, two_j - std::abs(two_j2 - two_j1)) < 0) {
    return 0.0;                                                // triangle
  }
  if (is_odd(two_j2 + two_m2)) return 0.0;                     // j2, m2 same kind
  if (is_odd(two_j + two_m)) return 0.0;                       // j, m same kind
  if (std::abs(two_m1) > two_j1 || std::abs(two_m2) > two_j2 || std::abs(two_m) > two_j) {
    return 0.0;                                                // |m| <= j
  }

  // Coupling to or from a zero angular momentum.
  if (two_j1 == 0) return 1.0;
  if (two_j2 == 0) return 1.0;
  if (two_j == 0) {
    // The triangle rule has made j1 = j2 here.
    return phase((two_j1 - two_m1) / 2) / std::sqrt(static_cast<double>(two_j2 + 1));
  }

  // Racah's formula. The largest factorial needed is (j1 + j2 + j + 1)!,
  // and the table must hold it.
  if ((two_j1 + two_j2 + two_j) / 2 + 1 >= log_factorial_count) return refused;
  const Doubled d{two_j1, two_m1, two_j2, two_m2, two_j, two_m};
#ifdef SPME_CLEB_TABLE_PER_CALL
  return racah_sum(d, lf);
#else
  if (!RememberedCouplings::rememberable(d)) return racah_sum(d, log_factorials());
  thread_local RememberedCouplings remembered;
  return remembered.get(d);
#endif
}

}  // namespace spme
