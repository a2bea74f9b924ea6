/*
 * Keeps each Surd canonical: terms sorted by increasing radicand, one per radicand, none with a
 * zero coefficient, and zero as the empty list. The factories build a single term, with sqrt_of
 * first reducing a rational's root to a square-free radicand. Addition merges two sorted lists in
 * one pass. Products combine radicands through their gcd and then normalise. Equality compares the
 * lists term by term, which is only valid because of that canonical form.
 */
#include "exact/surd.hpp"

#include <algorithm>
#include <utility>

namespace spme::exact {

namespace {

// n = s^2 f with f square-free, by trial division; n > 0.
std::pair<mpz_class, mpz_class> square_and_free(mpz_class n) {
  mpz_class square_root = 1;
  mpz_class free = 1;
  // Trial divisors are 2, then odd numbers only, until p squared exceeds what is left of n.
  // Example: 72 = 2^3 3^2 gives square_root 2 and free 2 from p = 2; p = 3 then makes square_root
  // 6, so 72 = 6^2 * 2.
  for (unsigned long p = 2; mpz_class(p) * p <= n; p += (p == 2 ? 1 : 2)) {
    int exponent = 0;
    while (mpz_divisible_ui_p(n.get_mpz_t(), p) != 0) {
      mpz_divexact_ui(n.get_mpz_t(), n.get_mpz_t(), p);
      ++exponent;
    }
    for (int k = 0; k < exponent / 2; ++k) square_root *= p;
    if (exponent % 2 != 0) free *= p;
  }
  free *= n;  // what is left is 1 or a prime
  return {square_root, free};
}

}  // namespace

Surd Surd::rational(const mpq_class& q) { return term(q, 1); }

Surd Surd::term(const mpq_class& q, const mpz_class& square_free) {
  Surd x;
  // A zero q yields the empty list, so no term ever holds a zero coefficient.
  if (q != 0) x.terms_.push_back({q, square_free});
  return x;
}

Surd Surd::sqrt_of(const mpq_class& x) {
  if (x == 0) return {};
  // sqrt(a / b) = sqrt(a b) / b
  const mpz_class product = x.get_num() * x.get_den();
  // Example: x = 3/8 gives product 24 = 2^2 * 6 and coefficient 2/8, which canonicalize reduces to
  // 1/4, so sqrt(3/8) = sqrt(6)/4.
  auto [square_root, free] = square_and_free(product);
  mpq_class coefficient(square_root, x.get_den());
  coefficient.canonicalize();
  return term(coefficient, free);
}

Surd& Surd::operator+=(const Surd& other) {
  if (other.terms_.empty()) return *this;
  if (terms_.empty()) {
    terms_ = other.terms_;
    return *this;
  }
  // Both are sorted by radicand: merge them.
  std::vector<SurdTerm> merged;
  merged.reserve(terms_.size() + other.terms_.size());
  auto a = terms_.begin();
  auto b = other.terms_.begin();
  while (a != terms_.end() || b != other.terms_.end()) {
    // The end of b is tested first, so *a is only read while a is valid. Equal radicands fall
    // through to the last branch. Moving out of *a is harmless because terms_ is replaced at the
    // end.
    if (b == other.terms_.end() || (a != terms_.end() && a->radicand < b->radicand)) {
      merged.push_back(std::move(*a++));
    } else if (a == terms_.end() || b->radicand < a->radicand) {
      merged.push_back(*b++);
    } else {
      mpq_class sum = a->coefficient + b->coefficient;
      // Sums that cancel are dropped, so a sum that is zero ends as the empty list.
      if (sum != 0) merged.push_back({std::move(sum), std::move(a->radicand)});
      ++a;
      ++b;
    }
  }
  terms_ = std::move(merged);
  return *this;
}

Surd& Surd::operator-=(const Surd& other) { return *this += -other; }

Surd& Surd::operator*=(const mpq_class& q) {
  if (q == 0) {
    terms_.clear();
    return *this;
  }
  for (SurdTerm& t : terms_) t.coefficient *= q;
  return *this;
}

Surd operator-(Surd x) {
  for (SurdTerm& t : x.terms_) t.coefficient = -t.coefficient;
  return x;
}

Surd operator*(const Surd& x, const Surd& y) {
  Surd product;
  if (x.terms_.size() == 1 && y.terms_.size() == 1) {
    // The common case, with nothing to sort or merge.
    const SurdTerm& a = x.terms_.front();
    const SurdTerm& b = y.terms_.front();
    // A radicand of 1 leaves the other radicand unchanged and still square-free. Otherwise the gcd
    // is moved out of the root: sqrt6 sqrt10 = 2 sqrt15.
    if (a.radicand == 1 || b.radicand == 1) {
      product.terms_.push_back({a.coefficient * b.coefficient, a.radicand * b.radicand});
    } else {
      mpz_class g;
      mpz_gcd(g.get_mpz_t(), a.radicand.get_mpz_t(), b.radicand.get_mpz_t());
      product.terms_.push_back({a.coefficient * b.coefficient * g, (a.radicand / g) * (b.radicand / g)});
    }
    return product;
  }
  for (const SurdTerm& a : x.terms_) {
    for (const SurdTerm& b : y.terms_) {
      // sqrt(ra) sqrt(rb) = g sqrt((ra / g) (rb / g)) with g = gcd(ra, rb);
      // the two quotients are square-free and coprime, so is their product.
      mpz_class g;
      mpz_gcd(g.get_mpz_t(), a.radicand.get_mpz_t(), b.radicand.get_mpz_t());
      mpz_class radicand = (a.radicand / g) * (b.radicand / g);
      product.terms_.push_back({a.coefficient * b.coefficient * g, std::move(radicand)});
    }
  }
  // Cross products of different terms can share a radicand, as in sqrt2 sqrt3 and sqrt6 sqrt1, so
  // they must be merged.
  product.normalise();
  return product;
}

bool operator==(const Surd& x, const Surd& y) {
  if (x.terms_.size() != y.terms_.size()) return false;
  for (std::size_t k = 0; k < x.terms_.size(); ++k) {
    if (x.terms_[k].radicand != y.terms_[k].radicand || x.terms_[k].coefficient != y.terms_[k].coefficient) {
      return false;
    }
  }
  return true;
}

void Surd::normalise() {
  std::sort(terms_.begin(), terms_.end(), [](const SurdTerm& a, const SurdTerm& b) { return a.radicand < b.radicand; });
  std::vector<SurdTerm> merged;
  merged.reserve(terms_.size());
  for (SurdTerm& t : terms_) {
    if (!merged.empty() && merged.back().radicand == t.radicand) {
      merged.back().coefficient += t.coefficient;
    } else {
      merged.push_back(std::move(t));
    }
  }
  // Runs of equal radicands can sum to zero, and such terms must go.
  std::erase_if(merged, [](const SurdTerm& t) { return t.coefficient == 0; });
  terms_ = std::move(merged);
}

}  // namespace spme::exact
