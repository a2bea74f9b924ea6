#pragma once
// Clebsch-Gordan coefficients as sign and exact square, in machine integers:
// the couplings of the quadrupole elements (one angular momentum 2, the other
// two up to some hundred) and of the spin (one 1/2) are square roots of
// rationals whose numerator and denominator are products of a few factors
// of the size of j. Racah's sum is taken relative to its first term, so only
// ratios of neighbouring factorials are multiplied out, and the factorials
// themselves are cancelled as prime exponents; where a product would not fit
// in 128 bits, or the result in 64, nothing is returned and the caller takes
// the general coefficient (clebsch_gordan.hpp).

#include <cstdint>
#include <optional>

namespace spme::exact {

// sign sqrt(numerator / denominator), in lowest terms; sign 0 (numerator 0,
// denominator 1) for a zero.
struct SquaredCoupling {
  int sign = 0;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
};

// <j1 m1 j2 m2 | j m> from doubled arguments, exactly as clebsch_gordan
// gives it (zero where a selection rule fails), or nothing when the machine
// integers could overflow.
std::optional<SquaredCoupling> clebsch_gordan_square(int two_j1, int two_m1, int two_j2, int two_m2, int two_j,
                                                     int two_m);

// x y, in lowest terms (given x and y in lowest terms), or nothing when
// the numerator or the denominator would exceed 64 bits.
std::optional<SquaredCoupling> operator*(const SquaredCoupling& x, const SquaredCoupling& y);

// The rational p / q (q > 0) as sign and square: p^2 / q^2 in lowest terms
// (|p|, q below 2^32).
SquaredCoupling rational_square(long long p, long long q);

}  // namespace spme::exact
