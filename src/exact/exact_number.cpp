#include "exact/exact_number.hpp"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace spme::exact {

namespace {

// floor(2^bits arctan(1 / x)) up to an error below terms + 1: each term of
// the alternating series is truncated (error in [0, 1)), and the series is
// cut where a term truncates to zero (the rest is below that term, < 1).
mpz_class arctan_inverse(unsigned long x, unsigned long bits, unsigned long& terms) {
  const mpz_class one = mpz_class(1) << static_cast<mp_bitcnt_t>(bits);
  const unsigned long x_squared = x * x;
  mpz_class power = x;
  mpz_class sum = 0;
  terms = 0;
  for (unsigned long k = 0;; ++k) {
    const mpz_class term = one / (power * (2 * k + 1));
    if (term == 0) break;
    if (k % 2 == 0) {
      sum += term;
    } else {
      sum -= term;
    }
    power *= x_squared;
    ++terms;
  }
  return sum;
}

// floor(sqrt(n)) for n >= 0.
mpz_class isqrt(const mpz_class& n) {
  mpz_class r;
  mpz_sqrt(r.get_mpz_t(), n.get_mpz_t());
  return r;
}

// Bounds for 2^bits / sqrt(pi) = sqrt(4^bits 2^w / (pi 2^w)), from pi at
// w = bits + 8 bits; remembered in the thread by precision (a pure cache).
const std::pair<mpz_class, mpz_class>& inverse_root_pi(unsigned long bits) {
  thread_local std::map<unsigned long, std::pair<mpz_class, mpz_class>> remembered;
  auto found = remembered.find(bits);
  if (found != remembered.end()) return found->second;
  const unsigned long w = bits + 8;
  const Enclosure pi = pi_enclosure(w);
  const mpz_class scaled = mpz_class(1) << static_cast<mp_bitcnt_t>(2 * bits + w);
  const mpz_class c_low = isqrt(scaled / pi.high);
  mpz_class ceiling;
  mpz_cdiv_q(ceiling.get_mpz_t(), scaled.get_mpz_t(), pi.low.get_mpz_t());
  const mpz_class c_high = isqrt(ceiling) + 1;
  return remembered.emplace(bits, std::make_pair(c_low, c_high)).first->second;
}

bool same_sign_nonzero(const Enclosure& e) { return (e.low > 0) || (e.high < 0); }

}  // namespace

ExactNumber operator*(const ExactNumber& x, const ExactNumber& y) {
  const int divisions = x.root_pi_divisions + y.root_pi_divisions;
  if (divisions > max_root_pi_divisions) throw std::logic_error("a product over more than pi");
  return {x.sum * y.sum, divisions};
}

Enclosure pi_enclosure(unsigned long bits) {
  // Machin: pi = 16 arctan(1/5) - 4 arctan(1/239).
  unsigned long terms5 = 0;
  unsigned long terms239 = 0;
  const mpz_class value = 16 * arctan_inverse(5, bits, terms5) - 4 * arctan_inverse(239, bits, terms239);
  const mpz_class error = 16 * (terms5 + 1) + 4 * (terms239 + 1);
  return {value - error, value + error, bits};
}

Enclosure enclose(const ExactNumber& x, unsigned long bits) {
  // Each term q sqrt(r) 2^bits = sign(q) sqrt(q^2 r 4^bits): the floor of
  // the square root of the floor of that rational is the floor of its
  // square root, so the term lies in [s, s + 1] with s that integer.
  Enclosure sum{0, 0, bits};
  for (const SurdTerm& t : x.sum.terms()) {
    const mpz_class numerator = t.coefficient.get_num() * t.coefficient.get_num() * t.radicand
                                << static_cast<mp_bitcnt_t>(2 * bits);
    const mpz_class denominator = t.coefficient.get_den() * t.coefficient.get_den();
    const mpz_class s = isqrt(numerator / denominator);
    if (t.coefficient > 0) {
      sum.low += s;
      sum.high += s + 1;
    } else {
      sum.low -= s + 1;
      sum.high -= s;
    }
  }
  // Each division by sqrt(pi) multiplies the bounds by those of
  // 2^bits / sqrt(pi), both positive, and adds `bits` to the scale.
  const auto& [c_low, c_high] = inverse_root_pi(bits);
  for (int k = 0; k < x.root_pi_divisions; ++k) {
    Enclosure product{0, 0, sum.scale_bits + bits};
    if (sum.low >= 0) {
      product.low = sum.low * c_low;
      product.high = sum.high * c_high;
    } else if (sum.high <= 0) {
      product.low = sum.low * c_high;
      product.high = sum.high * c_low;
    } else {
      product.low = sum.low * c_high;
      product.high = sum.high * c_high;
    }
    sum = std::move(product);
  }
  return sum;
}

DoubleDouble approximate(const ExactNumber& x) {
  if (x.sum.is_zero()) throw std::logic_error("approximation of zero");
  for (unsigned long bits = 160;; bits *= 2) {
    if (bits > (1ul << 24)) throw std::logic_error("an approximation that does not converge");
    const Enclosure e = enclose(x, bits);
    if (!same_sign_nonzero(e)) continue;
    // Width at most 2^-111 of the smaller end: the midpoint is within
    // 2^-112 of x, and hi + lo within 2^-105 of the midpoint.
    const mpz_class width = e.high - e.low;
    const mpz_class smaller = e.low > 0 ? e.low : -e.high;
    if ((width << 111) > smaller) continue;
    // The midpoint is (low + high) 2^-(scale + 1); hi is m 2^k with m of 53
    // bits, and hi at that scale an integer (|x| 2^scale >= 2^111).
    const mpz_class twice_mid = e.low + e.high;
    const long exponent = -static_cast<long>(e.scale_bits) - 1;
    const double hi = nearest_double(twice_mid, exponent);
    int hi_exponent = 0;
    const double hi_fraction = std::frexp(hi, &hi_exponent);  // hi = f 2^k, 1/2 <= |f| < 1
    mpz_class hi_scaled(std::ldexp(hi_fraction, 53));
    mpz_mul_2exp(hi_scaled.get_mpz_t(), hi_scaled.get_mpz_t(), static_cast<mp_bitcnt_t>(hi_exponent - 53 - exponent));
    const double lo = nearest_double(twice_mid - hi_scaled, exponent);
    return {hi, lo};
  }
}

double nearest_double(const ExactNumber& x) {
  const auto& terms = x.sum.terms();
  if (terms.empty()) return 0.0;
  if (x.root_pi_divisions == 0 && terms.size() == 1 && terms.front().radicand == 1) {
    return nearest_double(terms.front().coefficient);
  }
  // Irrational: some enclosure rounds the same at both ends. (A sum that
  // is zero but not grouped by square-free radicands would never decide.)
  for (unsigned long bits = 128;; bits *= 2) {
    if (bits > (1ul << 24)) throw std::logic_error("a rounding that does not decide");
    const Enclosure e = enclose(x, bits);
    const long exponent = -static_cast<long>(e.scale_bits);
    const double a = nearest_double(e.low, exponent);
    const double b = nearest_double(e.high, exponent);
    if (a == b) return a;
  }
}

}  // namespace spme::exact
