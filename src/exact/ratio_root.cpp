#include "exact/ratio_root.hpp"

#include <cmath>

namespace spme::exact {

// With u = 2^-53 the unit roundoff, n and d exact doubles and q = n / d in
// [2^-53, 2^53] (no underflow anywhere):
//
// 1. The quotient. h = RN(n / d); the remainder r = n - h d is exactly a
//    double and fma(-h, d, n) gives it exactly. So q = h + r / d exactly,
//    with |r / d| <= u |h|; l = RN(r / d) = (r / d)(1 + e1), |e1| <= u.
//    x = h + l is within u^2 |h| <= 2^-106 (1 + 2^-52) |q| of q.
// 2. The root of x. s = RN(sqrt(h)); the residual h - s^2 is exactly a
//    double (the residual of a correctly rounded square root) and fma gives
//    it. sqrt(x) is within 1.5u s of s (u s from rounding the root of h,
//    u/2 s more from l). With R = x - s^2 = (h - s^2) + l (an exact real):
//      sqrt(x) = s + R / (s + sqrt(x)) = s + (R / 2s)(1 - k),
//      k = (sqrt(x) - s) / (s + sqrt(x)), |k| <= 0.75u,
//    and |R / 2s| <= 1.5u s (1 + u). The computed
//    c = RN(RN((h - s^2) + l) / 2s) = (R / 2s)(1 + e2)(1 + e3), |e2|, |e3| <= u
//    (2s is exact), so |s + c - sqrt(x)| <= 1.5u s (2.75u + u^2) <= 2^-103.9 s.
// 3. sqrt(x) is within half the relative error of x, 2^-107, of sqrt(q).
// 4. The fast two-sum that normalises s + c is exact (|c| < |s|).
// Together, relative to sqrt(q): below 2^-103.
DoubleDouble root_of_ratio(std::uint64_t numerator, std::uint64_t denominator) {
  const auto n = static_cast<double>(numerator);
  const auto d = static_cast<double>(denominator);
  const double h = n / d;
  const double l = std::fma(-h, d, n) / d;
  const double s = std::sqrt(h);
  const double residual = std::fma(-s, s, h);
  const double c = (residual + l) / (2.0 * s);
  // |c| is far below |s|: the fast two-sum is exact.
  const double hi = s + c;
  return {hi, c - (hi - s)};
}

}  // namespace spme::exact
