#include "exact/radial.hpp"

#include <algorithm>
#include <stdexcept>

#include "exact/factorial_roots.hpp"

namespace spme::exact {

namespace {

// Gamma(k + 1/2) / sqrt(pi) = (2k)! / (4^k k!).
mpq_class half_gamma_over_root_pi(int k) {
  mpz_class four_power;
  mpz_ui_pow_ui(four_power.get_mpz_t(), 4, static_cast<unsigned long>(k));
  mpq_class g(factorial(2 * k), four_power * factorial(k));
  g.canonicalize();
  return g;
}

}  // namespace

Surd radial_r2(int n1, int l1, int n2, int l2) {
  if (n1 < 0 || n2 < 0 || l1 < 0 || l2 < 0) throw std::domain_error("negative radial quantum number");
  constexpr int lam = 2;
  const int a = lam + l2 - l1;
  const int b = lam + l1 - l2;
  if (a < 0 || b < 0) return {};
  const int quanta1 = 2 * n1 + l1;
  const int quanta2 = 2 * n2 + l2;
  if (quanta1 > quanta2 + lam || quanta1 < quanta2 - lam) return {};
  if ((l1 + l2) % 2 != 0) return {};

  const int tau1 = a / 2;
  const int tau2 = b / 2;
  const int h = (lam + l1 + l2) / 2;

  // Normalisation sqrt(n1! n2! / (Gamma(n1 + l1 + 3/2) Gamma(n2 + l2 + 3/2)))
  // = sqrt(n1! n2! / (g1 g2)) / sqrt(pi), g = Gamma / sqrt(pi) as above,
  // 1/g(k) = 4^k k! / (2k)!; the 4^k are squares.
  PrimePowers root;
  root.multiply_factorial(n1);
  root.multiply_factorial(n2);
  for (int k : {n1 + l1 + 1, n2 + l2 + 1}) {
    root.multiply(2, 2 * k);
    root.multiply_factorial(k);
    root.multiply_factorial(2 * k, -1);
  }

  // tau1! tau2! times the sum, whose Gamma(s + h + 3/2) = g(s + h + 1) sqrt(pi)
  // cancels the 1/sqrt(pi) of the normalisation.
  const int s_low = std::max({0, n1 - tau1, n2 - tau2});
  const int s_high = std::min(n1, n2);
  mpq_class sum = 0;
  for (int s = s_low; s <= s_high; ++s) {
    const mpz_class denominator =
        factorial(s) * factorial(n1 - s) * factorial(n2 - s) * factorial(s + tau1 - n1) * factorial(s + tau2 - n2);
    sum += half_gamma_over_root_pi(s + h + 1) / denominator;
  }
  sum *= factorial(tau1) * factorial(tau2);
  return root.square_root() * sum;
}

}  // namespace spme::exact
