#pragma once
// Exact numbers of the form q1 sqrt(r1) + q2 sqrt(r2) + ..., q rational and
// r a square-free positive integer: the values of Clebsch-Gordan
// coefficients, oscillator radial integrals and their products and sums.
// Square roots of distinct square-free integers are linearly independent
// over the rationals, so a sum kept grouped by radicand is zero exactly when
// it has no term left.

#include <gmpxx.h>

#include <vector>

namespace spme::exact {

struct SurdTerm {
  mpq_class coefficient;  // never zero
  mpz_class radicand;     // square-free, at least 1
};

class Surd {
 public:
  Surd() = default;  // zero

  static Surd rational(const mpq_class& q);
  // q sqrt(r) for a square-free r >= 1 (not checked).
  static Surd term(const mpq_class& q, const mpz_class& square_free);
  // sqrt(x) for a rational x >= 0, reduced to a square-free radicand by
  // trial division (for the small radicands of geometric factors).
  static Surd sqrt_of(const mpq_class& x);

  bool is_zero() const { return terms_.empty(); }
  // Terms in increasing order of radicand, no two with the same radicand.
  const std::vector<SurdTerm>& terms() const { return terms_; }

  Surd& operator+=(const Surd& other);
  Surd& operator-=(const Surd& other);
  Surd& operator*=(const mpq_class& q);
  friend Surd operator-(Surd x);
  friend Surd operator+(Surd x, const Surd& y) { return x += y; }
  friend Surd operator-(Surd x, const Surd& y) { return x -= y; }
  friend Surd operator*(Surd x, const mpq_class& q) { return x *= q; }
  friend Surd operator*(const Surd& x, const Surd& y);
  friend bool operator==(const Surd& x, const Surd& y);

 private:
  // Sorts by radicand, merges equal radicands and drops zero coefficients.
  void normalise();
  std::vector<SurdTerm> terms_;
};

}  // namespace spme::exact
