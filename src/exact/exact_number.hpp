#pragma once
// An exact real number as the element formulas produce it, and its rounding
// to double: a fast decision from a double-double approximation, and a slow
// one from ever tighter integer enclosures that always decides.

#include <gmpxx.h>

#include "exact/nearest_double.hpp"
#include "exact/surd.hpp"

namespace spme::exact {

// sum / sqrt(pi)^root_pi_divisions, with 0, 1 or 2 divisions: the
// quadrupole elements carry the one factor 1/sqrt(pi) of their geometric
// factor; a multipole r^K Y(L) carries 1/sqrt(pi) from the spherical
// harmonic and one more from a radial integral with K + l + l' odd.
struct ExactNumber {
  Surd sum;
  int root_pi_divisions = 0;
};

// The largest number of divisions by sqrt(pi) an exact number may carry.
inline constexpr int max_root_pi_divisions = 2;

// The product of two exact numbers; together at most two divisions.
ExactNumber operator*(const ExactNumber& x, const ExactNumber& y);

// Bounds low <= x 2^scale_bits <= high on integers.
struct Enclosure {
  mpz_class low;
  mpz_class high;
  unsigned long scale_bits = 0;
};

// Bounds for x at about `bits` bits after the binary point of x's integer
// parts; the width is at most (terms + 1) units for a plain sum and a few
// more for one over sqrt(pi).
Enclosure enclose(const ExactNumber& x, unsigned long bits);

// Bounds for pi 2^bits.
Enclosure pi_enclosure(unsigned long bits);

// The relative error bound that `approximate` guarantees.
inline constexpr double approximation_error = 0x1p-100;

// hi + lo within a relative 2^-100 of x (x not zero).
DoubleDouble approximate(const ExactNumber& x);

// The double nearest to x, ties to even, always decided: a rational x is
// rounded exactly; an irrational one (it is neither a double nor halfway
// between two) from enclosures that are refined until both ends round to
// the same double. Zero gives +0.0.
double nearest_double(const ExactNumber& x);

}  // namespace spme::exact
