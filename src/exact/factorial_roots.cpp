#include "exact/factorial_roots.hpp"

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

void PrimePowers::multiply_factorial(int n, int times) {
  if (n < 0) throw std::domain_error("factorial of a negative number");
  const auto& primes = primes_up_to(static_cast<unsigned long>(n));
  const auto un = static_cast<unsigned long>(n);
  std::size_t k = 0;
  for (; k < primes.size() && primes[k] <= un; ++k) {
    // Legendre: the exponent of p in n! is n/p + n/p^2 + ...
    unsigned long exponent = 0;
    for (unsigned long q = un / primes[k]; q > 0; q /= primes[k]) exponent += q;
    grow(k + 1);
    exponents_[k] += static_cast<int>(exponent) * times;
  }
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

mpz_class factorial(int n) {
  if (n < 0) throw std::domain_error("factorial of a negative number");
  mpz_class f;
  mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(n));
  return f;
}

}  // namespace spme::exact
