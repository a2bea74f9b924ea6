#pragma once
// Double-double approximations of exact numbers that carry a rigorous bound
// on their relative error through products, so that a product of several
// remembered factors can be rounded with certainty (or found too close to a
// halfway point to tell, and left to the exact slow path).

#include <optional>

#include "exact/exact_number.hpp"
#include "exact/nearest_double.hpp"

namespace spme::exact {

// v = value.hi + value.lo with |x - v| <= error |v| for the exact x it
// stands for; zero (hi = lo = 0) exactly when x is zero. An infinite error
// means nothing is known beyond the sign of x and whether it is zero.
struct Approximation {
  DoubleDouble value;
  double error = 0.0;

  bool is_zero() const { return value.hi == 0.0; }
};

// The approximation of x: exact for zero, within 2^-100 otherwise.
Approximation approximation_of(const ExactNumber& x);

// The product, with the errors of both factors and of the double-double
// product added up (and widened to cover the second-order terms and the
// rounding of the sum itself). Factors far from 1 in size (beyond 2^+-400,
// where the splitting of the product loses its guarantee) give an infinite
// error.
Approximation operator*(const Approximation& x, const Approximation& y);

// -x, exactly.
Approximation operator-(const Approximation& x);

// The double nearest to the exact x when the approximation decides it.
std::optional<double> nearest_if_certain(const Approximation& x);

}  // namespace spme::exact
