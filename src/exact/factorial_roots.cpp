#include "exact/factorial_roots.hpp"

#include <deque>
#include <stdexcept>

namespace spme::exact {

namespace {

// The primes up to `bound`, by a sieve; a pure cache that only grows.
const std::vector<unsigned long>& primes_up_to(unsigned long bound) {
  thread_local std::vector<unsigned long> primes;
  thread_local unsigned long sieved = 1;
  if (bound > sieved) {
    const unsigned long limit = std::max(bound, 2 * sieved);
    std::vector<bool> composite(limit + 1, false);
    primes.clear();
    for (unsigned long p = 2; p <= limit; ++p) {
      if (composite[p]) continue;
      primes.push_back(p);
      for (unsigned long q = p * p; q <= limit; q += p) composite[q] = true;
    }
    sieved = limit;
  }
  return primes;
}

}  // namespace

void PrimePowers::grow(std::size_t primes) {
  if (exponents_.size() < primes) exponents_.resize(primes, 0);
}

namespace {

// The prime exponents of n!, remembered in the thread (a pure cache that
// only grows): those of (n - 1)! plus those of n.
const std::vector<int>& factorial_exponents(int n) {
  thread_local std::vector<std::vector<int>> remembered{std::vector<int>{}};  // 0! = 1
  while (static_cast<int>(remembered.size()) <= n) {
    const auto m = static_cast<unsigned long>(remembered.size());
    std::vector<int> next = remembered.back();
    const auto& primes = primes_up_to(m);
    unsigned long rest = m;
    for (std::size_t k = 0; rest > 1 && k < primes.size(); ++k) {
      while (rest % primes[k] == 0) {
        rest /= primes[k];
        if (next.size() <= k) next.resize(k + 1, 0);
        ++next[k];
      }
    }
    remembered.push_back(std::move(next));
  }
  return remembered[static_cast<std::size_t>(n)];
}

}  // namespace

void PrimePowers::multiply_factorial(int n, int times) {
  if (n < 0) throw std::domain_error("factorial of a negative number");
  const std::vector<int>& exponents = factorial_exponents(n);
  grow(exponents.size());
  for (std::size_t k = 0; k < exponents.size(); ++k) exponents_[k] += exponents[k] * times;
}

void PrimePowers::multiply(unsigned long n, int times) {
  if (n == 0) throw std::domain_error("zero in a product of primes");
  const auto& primes = primes_up_to(n);
  for (std::size_t k = 0; n > 1 && k < primes.size(); ++k) {
    while (n % primes[k] == 0) {
      n /= primes[k];
      grow(k + 1);
      exponents_[k] += times;
    }
  }
}

Surd PrimePowers::square_root() const {
  mpz_class numerator = 1;
  mpz_class denominator = 1;
  mpz_class radicand = 1;
  // The sieve has gone at least as far as every prime with an exponent.
  const auto& all = primes_up_to(2);
  for (std::size_t k = 0; k < exponents_.size(); ++k) {
    const int e = exponents_[k];
    if (e == 0) continue;
    // p^e = (p^h)^2 p^odd with odd in {0, 1} and h = (e - odd) / 2, also
    // for negative e: p^-3 = (p^-2)^2 p.
    const int odd = ((e % 2) + 2) % 2;
    const int h = (e - odd) / 2;
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), all[k], static_cast<unsigned long>(h >= 0 ? h : -h));
    if (h >= 0) {
      numerator *= power;
    } else {
      denominator *= power;
    }
    if (odd == 1) radicand *= all[k];
  }
  mpq_class coefficient(numerator, denominator);
  coefficient.canonicalize();
  return Surd::term(coefficient, radicand);
}

const mpz_class& factorial(int n) {
  if (n < 0) throw std::domain_error("factorial of a negative number");
  // A deque: references handed out stay valid as it grows (gmpxx evaluates
  // a product of several factorials only when it is assigned).
  thread_local std::deque<mpz_class> remembered{mpz_class(1)};
  while (static_cast<int>(remembered.size()) <= n) {
    remembered.push_back(remembered.back() * static_cast<unsigned long>(remembered.size()));
  }
  return remembered[static_cast<std::size_t>(n)];
}

}  // namespace spme::exact
