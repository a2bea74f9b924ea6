#pragma once
// Square roots of products and quotients of factorials, kept exactly: the
// radicand is factored into primes by Legendre's formula, so its square part
// comes out without factoring any large number.

#include <gmpxx.h>

#include <vector>

#include "exact/surd.hpp"

namespace spme::exact {

// A rational as the exponents of its prime factors: exponents[k] is that of
// the k-th prime (2, 3, 5, ...); negative in the denominator.
class PrimePowers {
 public:
  void multiply_factorial(int n, int times = 1);  // by (n!)^times, n >= 0
  void multiply(unsigned long n, int times = 1);  // by n^times, n >= 1
  // sqrt of the product as rational x sqrt(square-free integer).
  Surd square_root() const;

 private:
  void grow(std::size_t primes);
  std::vector<int> exponents_;
};

// n! exactly (remembered in the thread).
const mpz_class& factorial(int n);

}  // namespace spme::exact
