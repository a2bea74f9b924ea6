#include "exact/nearest_double.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace spme::exact {

double nearest_double(const mpq_class& x) {
  const int sign = sgn(x);
  if (sign == 0) return 0.0;
  const mpz_class a = abs(x.get_num());
  const mpz_class& b = x.get_den();

  // e with 2^e <= a / b < 2^(e + 1).
  long e = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(b.get_mpz_t(), 2));
  const auto below = [&](long exponent) {  // a / b < 2^exponent
    mpz_class lhs = a;
    mpz_class rhs = b;
    if (exponent >= 0) {
      rhs <<= static_cast<mp_bitcnt_t>(exponent);
    } else {
      lhs <<= static_cast<mp_bitcnt_t>(-exponent);
    }
    return lhs < rhs;
  };
  if (below(e)) --e;
  if (e > 1023) return sign * std::numeric_limits<double>::infinity();

  // The integer significand M = a 2^shift / b with 53 bits for a normal
  // result; for a subnormal one the step is fixed at 2^-1074.
  const long shift = e >= -1022 ? 52 - e : 1074;
  mpz_class numerator = a;
  mpz_class denominator = b;
  if (shift >= 0) {
    numerator <<= static_cast<mp_bitcnt_t>(shift);
  } else {
    denominator <<= static_cast<mp_bitcnt_t>(-shift);
  }
  mpz_class significand;
  mpz_class remainder;
  mpz_fdiv_qr(significand.get_mpz_t(), remainder.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
  const int versus_half = cmp(remainder * 2, denominator);
  if (versus_half > 0 || (versus_half == 0 && mpz_odd_p(significand.get_mpz_t()) != 0)) {
    ++significand;
  }
  // At most 2^53, so the conversion is exact; ldexp is exact too, or gives
  // infinity where the rounded value is past the largest double.
  const double m = significand.get_d();
  return sign * std::ldexp(m, static_cast<int>(-shift));
}

double nearest_double(const mpz_class& m, long exponent) {
  const int sign = sgn(m);
  if (sign == 0) return 0.0;
  const mpz_class a = abs(m);
  // m 2^exponent = a 2^exponent with 2^(bits - 1) <= a < 2^bits.
  const long bits = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2));
  const long e = bits - 1 + exponent;  // 2^e <= |x| < 2^(e + 1)
  if (e > 1023) return sign * std::numeric_limits<double>::infinity();
  // Keep the bits down to the last place of the result: 2^(e - 52), or
  // 2^-1074 below the normal range.
  const long last_place = e >= -1022 ? e - 52 : -1074;
  const long drop = last_place - exponent;
  if (drop <= 0) return sign * std::ldexp(a.get_d(), static_cast<int>(exponent));  // exact
  mpz_class significand;
  mpz_fdiv_q_2exp(significand.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
  // The dropped bits against half a unit of the last place.
  const auto dropped_bit = [&](long k) { return mpz_tstbit(a.get_mpz_t(), static_cast<mp_bitcnt_t>(k)) != 0; };
  const bool half = dropped_bit(drop - 1);
  const bool rest = mpz_scan1(a.get_mpz_t(), 0) < static_cast<mp_bitcnt_t>(drop - 1);
  if (half && (rest || mpz_odd_p(significand.get_mpz_t()) != 0)) ++significand;
  return sign * std::ldexp(significand.get_d(), static_cast<int>(last_place));
}

namespace {

// a = hi + lo exactly, hi with at most 26 significant bits (Veltkamp).
void split(double a, double& hi, double& lo) {
  constexpr double factor = 134217729.0;  // 2^27 + 1
  const double t = factor * a;
  hi = t - (t - a);
  lo = a - hi;
}

// a b = p + e exactly (Dekker), without a fused multiply-add.
DoubleDouble exact_product(double a, double b) {
  const double p = a * b;
  double a_hi = 0.0, a_lo = 0.0, b_hi = 0.0, b_lo = 0.0;
  split(a, a_hi, a_lo);
  split(b, b_hi, b_lo);
  const double e = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
  return {p, e};
}

}  // namespace

DoubleDouble multiply(const DoubleDouble& x, const DoubleDouble& y) {
  // x y = x.hi y.hi + (x.hi y.lo + x.lo y.hi) + x.lo y.lo: the first product
  // exactly, the cross terms (each at most 2^-53 of the product) in double,
  // the last (at most 2^-106) left out. Error: below 2^-102 relative.
  const DoubleDouble p = exact_product(x.hi, y.hi);
  const double lo = p.lo + (x.hi * y.lo + x.lo * y.hi);
  const double hi = p.hi + lo;  // |p.hi| >= |lo|: the sum and its error exact
  return {hi, lo - (hi - p.hi)};
}

std::optional<double> nearest_if_certain(const DoubleDouble& v, double relative_error) {
  const double h = v.hi;
  const double magnitude = std::abs(h);
  if (!(magnitude > 0x1p-900 && magnitude < 0x1p900)) return std::nullopt;
  // The doubles next to h, and the halfway points to them at up / 2 and
  // down / 2 from h (down is half of up when h is a power of two).
  // (h is a normal number, so the neighbours are the doubles whose bit
  // patterns are one apart, towards and away from zero.)
  const auto bits = std::bit_cast<std::uint64_t>(h);
  const double away = std::bit_cast<double>(bits + 1);
  const double toward = std::bit_cast<double>(bits - 1);
  const double up = (h > 0 ? away : toward) - h;
  const double down = h - (h > 0 ? toward : away);
  // x - h lies within lo -+ bound. The bound is widened by 2^-40 of itself
  // and the halfway distances are narrowed by 2^-40 of a step, which covers
  // every rounding of this test's own few operations, each at most 2^-53
  // of the value it rounds: what passes is certain.
  const double bound = (magnitude * relative_error) * (1.0 + 0x1p-40);
  if (v.lo + bound < up * (0.5 - 0x1p-40) && v.lo - bound > -(down * (0.5 - 0x1p-40))) return h;
  return std::nullopt;
}

}  // namespace spme::exact
