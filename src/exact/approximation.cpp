#include "exact/approximation.hpp"

#include <cmath>
#include <limits>

namespace spme::exact {

namespace {

// The error of one double-double product (nearest_double.hpp): 2^-102.
constexpr double product_rounding = 0x1p-102;
// A widening by 2^-40 of a bound covers the product of two relative errors
// of at most 2^-50 each and the few roundings of adding bounds up.
constexpr double widening = 1.0 + 0x1p-40;

bool within_product_range(const DoubleDouble& x) {
  const double magnitude = std::abs(x.hi);
  return magnitude > 0x1p-400 && magnitude < 0x1p400;
}

}  // namespace

Approximation approximation_of(const ExactNumber& x) {
  if (x.sum.is_zero()) return {};
  // approximate() is within 2^-100 of |x|, which is within a hair of |v|.
  return {approximate(x), approximation_error * widening};
}

Approximation operator*(const Approximation& x, const Approximation& y) {
  if (x.is_zero() || y.is_zero()) return {};
  if (!within_product_range(x.value) || !within_product_range(y.value)) {
    // The sign and the non-zero are still known; the value is not.
    return {{x.value.hi * y.value.hi > 0 ? 1.0 : -1.0, 0.0}, std::numeric_limits<double>::infinity()};
  }
  // x y (1 + d1)(1 + d2) = v1 v2 (1 + d1 + d2 + d1 d2) and the product
  // w = v1 v2 (1 + d3), |d3| <= 2^-102.
  const double error = (x.error + y.error + product_rounding) * widening;
  return {multiply(x.value, y.value), error > 0x1p-50 ? std::numeric_limits<double>::infinity() : error};
}

Approximation operator-(const Approximation& x) { return {{-x.value.hi, -x.value.lo}, x.error}; }

std::optional<double> nearest_if_certain(const Approximation& x) {
  if (x.is_zero()) return 0.0;
  if (!(x.error <= 0x1p-50)) return std::nullopt;
  return nearest_if_certain(x.value, x.error);
}

}  // namespace spme::exact
