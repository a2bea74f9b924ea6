#include "exact/radial_power.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/parity.hpp"
#include "exact/factorial_roots.hpp"

namespace spme::exact {

namespace {

// The integer coefficients A_i, i = 0..n, of the Laguerre polynomial over a
// common denominator: with g(m) = Gamma(m + 1/2) / sqrt(pi) = (2m)! / (4^m m!),
//   L_n^(l+1/2)(x) = Gamma(n + l + 3/2) sum_i (-1)^i x^i / ((n - i)! i! Gamma(l + i + 3/2))
// and the i-th term's factor (-1)^i / ((n - i)! i! g(l + i + 1)) is
// A_i / (2^n n! g(n + l + 1)) with
//   A_i = (-1)^i C(n, i) 2^i prod_{u = i + 1..n} (2l + 2u + 1),
// because g(m + 1) = g(m) (2m + 1) / 2.
std::vector<mpz_class> laguerre_integers(int n, int l) {
  std::vector<mpz_class> a(static_cast<std::size_t>(n) + 1);
  mpz_class upper_product = 1;  // prod_{u = i + 1..n} (2l + 2u + 1)
  for (int i = n; i >= 0; --i) {
    mpz_class binomial;
    mpz_bin_uiui(binomial.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(i));
    mpz_class& value = a[static_cast<std::size_t>(i)];
    value = binomial * upper_product;
    value <<= static_cast<mp_bitcnt_t>(i);
    if (is_odd(i)) value = -value;
    upper_product *= static_cast<unsigned long>(2 * l + 2 * i + 1);
  }
  return a;
}

// Multiplies `root` by g(m)^times = ((2m)! / (4^m m!))^times.
void multiply_half_gamma(PrimePowers& root, int m, int times) {
  root.multiply_factorial(2 * m, times);
  root.multiply(2, -2 * m * times);
  root.multiply_factorial(m, -times);
}

// g(m) exactly.
mpq_class half_gamma(int m) {
  mpq_class g(factorial(2 * m), factorial(m));
  g.canonicalize();
  mpq_div_2exp(g.get_mpq_t(), g.get_mpq_t(), static_cast<mp_bitcnt_t>(2 * m));
  return g;
}

}  // namespace

ExactNumber radial_integral(int k, int n1, int l1, int n2, int l2) {
  if (k < 0 || n1 < 0 || l1 < 0 || n2 < 0 || l2 < 0) throw std::domain_error("a negative radial quantum number");
  // The product of the two polynomials times r^(k + l1 + l2) r^2 exp(-r^2)
  // integrates term by term with
  //   int_0^inf r^(s + 2 + 2t) exp(-r^2) dr = Gamma((s + 3) / 2 + t) / 2,  s = k + l1 + l2:
  // for even s, Gamma(s/2 + 1 + t + 1/2) = g(h + t) sqrt(pi), h = s/2 + 1,
  // g(h + t) = g(h) prod_{u < t} (2h + 2u + 1) / 2; for odd s, the integer
  // Gamma = (h + t)! with h = (s + 1) / 2, and the normalisation's 1/sqrt(pi)
  // stays. With the A_i of both polynomials and their common denominators,
  //   <n1 l1|r^k|n2 l2> = sum_t Gamma_t C_t / (2^(n1 + n2) sqrt(n1! n2! g(n1 + l1 + 1) g(n2 + l2 + 1)))
  // with C_t = sum_{i + i' = t} A_i A'_i' and Gamma_t the moment's Gamma over
  // sqrt(pi) (the sqrt(pi) of the normalisations, of the two Gamma values
  // in the polynomials and of the moment cancel but for odd s).
  const std::vector<mpz_class> a1 = laguerre_integers(n1, l1);
  const std::vector<mpz_class> a2 = laguerre_integers(n2, l2);
  const int total = n1 + n2;
  std::vector<mpz_class> convolution(static_cast<std::size_t>(total) + 1);
  for (std::size_t i = 0; i < a1.size(); ++i) {
    for (std::size_t j = 0; j < a2.size(); ++j) convolution[i + j] += a1[i] * a2[j];
  }

  const int s = k + l1 + l2;
  const bool odd = is_odd(s);
  const int h = odd ? (s + 1) / 2 : s / 2 + 1;
  // sum_t C_t w_t with integer weights: Gamma_t / Gamma_0 = w_t / 2^total
  // for even s (w_t = 2^(total - t) prod_{u < t} (2h + 2u + 1)), and
  // Gamma_t / Gamma_0 = w_t = prod_{u = 1..t} (h + u) for odd s.
  mpz_class sum = 0;
  mpz_class rising = 1;
  for (int t = 0; t <= total; ++t) {
    const mpz_class& c = convolution[static_cast<std::size_t>(t)];
    if (c != 0) {
      if (odd) {
        sum += c * rising;
      } else {
        sum += (c * rising) << static_cast<mp_bitcnt_t>(total - t);
      }
    }
    rising *= static_cast<unsigned long>(odd ? h + t + 1 : 2 * h + 2 * t + 1);
  }
  if (sum == 0) return {};

  mpq_class coefficient = odd ? mpq_class(factorial(h)) : half_gamma(h);
  mpq_class scaled(sum);
  mpq_div_2exp(scaled.get_mpq_t(), scaled.get_mpq_t(), static_cast<mp_bitcnt_t>(odd ? total : 2 * total));
  coefficient *= scaled;

  PrimePowers root;
  root.multiply_factorial(n1, -1);
  root.multiply_factorial(n2, -1);
  multiply_half_gamma(root, n1 + l1 + 1, -1);
  multiply_half_gamma(root, n2 + l2 + 1, -1);
  return {root.square_root() * coefficient, odd ? 1 : 0};
}

}  // namespace spme::exact
