/*
 * Exact fractions over 128-bit integers, kept in lowest terms with a positive denominator. Every
 * value passes through the two-argument constructor, which normalises it, so operator== can
 * compare numerators and denominators directly. Products and sums go through mul and add, which
 * throw std::overflow_error instead of wrapping.
 */
#pragma once
// Exact rational arithmetic on 128-bit integers for reference values in the
// algebra tests. Every operation checks for overflow and throws rather than
// wrap, so a reference that cannot be represented fails its test loudly.

#include <stdexcept>

namespace spme::test {

// __extension__ keeps pedantic GCC and Clang builds from warning about the non-standard __int128.
__extension__ using int128 = __int128;

class Rational {
 public:
  Rational() = default;
  Rational(long long value) : num_(value) {}  // NOLINT: implicit by design
  // For example, Rational(2, -4) is stored as -1/2.
  Rational(int128 num, int128 den) : num_(num), den_(den) {
    if (den_ == 0) throw std::domain_error("zero denominator");
    normalise();
  }

  int128 num() const { return num_; }
  int128 den() const { return den_; }
  int sign() const { return num_ > 0 ? 1 : (num_ < 0 ? -1 : 0); }
  long double to_long_double() const { return static_cast<long double>(num_) / static_cast<long double>(den_); }

  friend Rational operator*(const Rational& a, const Rational& b) {
    // Cancel crosswise first so that the products stay small.
    const int128 g1 = gcd(a.num_, b.den_);
    const int128 g2 = gcd(b.num_, a.den_);
    return Rational(mul(a.num_ / g1, b.num_ / g2), mul(a.den_ / g2, b.den_ / g1));
  }
  // Dividing by a zero Rational builds a fraction with denominator 0, which throws
  // std::domain_error.
  friend Rational operator/(const Rational& a, const Rational& b) { return a * Rational(b.den_, b.num_); }
  friend Rational operator+(const Rational& a, const Rational& b) {
    // Both sides are scaled to the least common denominator: 1/6 + 1/4 gives g = 2, a_scale = 2,
    // b_scale = 3, so the sum is 5/12.
    const int128 g = gcd(a.den_, b.den_);
    const int128 a_scale = b.den_ / g;
    const int128 b_scale = a.den_ / g;
    return Rational(add(mul(a.num_, a_scale), mul(b.num_, b_scale)), mul(a.den_, a_scale));
  }
  friend Rational operator-(const Rational& a) { return Rational(-a.num_, a.den_); }
  friend Rational operator-(const Rational& a, const Rational& b) { return a + (-b); }
  Rational& operator+=(const Rational& b) { return *this = *this + b; }
  Rational& operator*=(const Rational& b) { return *this = *this * b; }
  friend bool operator==(const Rational& a, const Rational& b) { return a.num_ == b.num_ && a.den_ == b.den_; }

 private:
  static int128 gcd(int128 a, int128 b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
      const int128 r = a % b;
      a = b;
      b = r;
    }
    // Returns 1 when both inputs are zero, so callers never divide by zero.
    return a == 0 ? 1 : a;
  }
  static int128 mul(int128 a, int128 b) {
    int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("rational overflow");
    return r;
  }
  static int128 add(int128 a, int128 b) {
    int128 r = 0;
    if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("rational overflow");
    return r;
  }
  void normalise() {
    // The sign moves to the numerator, which keeps the denominator positive.
    if (den_ < 0) {
      num_ = -num_;
      den_ = -den_;
    }
    const int128 g = gcd(num_, den_);
    num_ /= g;
    den_ /= g;
  }

  int128 num_ = 0;
  int128 den_ = 1;
};

// 33! still fits in 128 bits, but factorial(34) already throws std::overflow_error.
inline Rational factorial(int n) {
  if (n < 0) throw std::domain_error("negative factorial");
  Rational r(1);
  for (int i = 2; i <= n; ++i) r *= Rational(i);
  return r;
}

}  // namespace spme::test
