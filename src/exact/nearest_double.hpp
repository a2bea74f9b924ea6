#pragma once
// Rounding exact numbers to the nearest double, ties to even.

#include <gmpxx.h>

#include <optional>

namespace spme::exact {

// The double nearest to the rational x, ties to even, exactly (subnormal
// results and overflow to infinity included); zero gives +0.0.
double nearest_double(const mpq_class& x);

// The double nearest to m 2^exponent, ties to even, exactly.
double nearest_double(const mpz_class& m, long exponent);

// hi + lo as an unevaluated sum of two doubles (about 106 bits).
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

// The product of two double-double numbers, within a relative 2^-102 of
// the exact product of the two pairs. Needs |x|, |y| and the product well
// inside the normal range (no overflow in the splitting).
DoubleDouble multiply(const DoubleDouble& x, const DoubleDouble& y);

// The double nearest to a real x known only as v = hi + lo with
// |x - v| <= relative_error |v|: hi when every real within that bound of v
// rounds to hi, nothing when the bound reaches a point halfway between two
// doubles (or v is near the ends of the normal range).
std::optional<double> nearest_if_certain(const DoubleDouble& v, double relative_error);

}  // namespace spme::exact
