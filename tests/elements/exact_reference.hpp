#pragma once
// Exact Clebsch-Gordan coefficients and oscillator radial elements from GMP
// rationals, written from the closed formulas and sharing nothing with
// src/algebra: the reference against which the legacy values are measured.
// Results are carried as 256-bit floats, far beyond double precision.

#include <gmpxx.h>

#include <cstdlib>
#include <vector>

namespace spme::exact {

inline constexpr mp_bitcnt_t precision = 256;

// k! for 0 <= k, from a table that grows as needed.
inline const mpz_class& factorial(int k) {
  thread_local std::vector<mpz_class> table{mpz_class(1)};
  while (static_cast<int>(table.size()) <= k) table.push_back(table.back() * static_cast<unsigned long>(table.size()));
  return table[static_cast<std::size_t>(k)];
}

// Gamma(k + 1/2) / sqrt(pi) = (2k)! / (4^k k!), exact.
inline mpq_class half_gamma_ratio(int k) {
  mpz_class four_k;
  mpz_ui_pow_ui(four_k.get_mpz_t(), 4, static_cast<unsigned long>(k));
  mpq_class r(factorial(2 * k), four_k * factorial(k));
  r.canonicalize();
  return r;
}

inline mpf_class root(const mpq_class& q) {
  mpf_class x(q, precision);
  return sqrt(x);
}

// pi to `precision` bits: 16 atan(1/5) - 4 atan(1/239).
inline const mpf_class& pi() {
  static const mpf_class value = [] {
    const auto arctan_inverse = [](unsigned long x) {
      mpf_class sum(0, precision + 64), term(1, precision + 64);
      term /= x;
      const mpf_class x2(static_cast<double>(x * x), precision + 64);
      for (unsigned long k = 0; term > mpf_class(1e-120, precision + 64) || k < 2; ++k) {
        const mpf_class part = term / static_cast<double>(2 * k + 1);
        if (k % 2 == 0)
          sum += part;
        else
          sum -= part;
        term /= x2;
      }
      return sum;
    };
    mpf_class p = 16 * arctan_inverse(5) - 4 * arctan_inverse(239);
    return mpf_class(p, precision);
  }();
  return value;
}

// <j1 m1 j2 m2 | j m> with every argument doubled (J1 = 2 j1, ...), by
// Racah's formula with exact factorials.
inline mpf_class cleb(int J1, int M1, int J2, int M2, int J, int M) {
  const mpf_class zero(0, precision);
  if (J1 < 0 || J2 < 0 || J < 0 || M1 + M2 != M) return zero;
  if ((J1 + J2 + J) % 2 != 0 || J > J1 + J2 || J < std::abs(J1 - J2)) return zero;
  if (std::abs(M1) > J1 || std::abs(M2) > J2 || std::abs(M) > J) return zero;
  if ((J1 + M1) % 2 != 0 || (J2 + M2) % 2 != 0 || (J + M) % 2 != 0) return zero;
  const int a = (J1 + J2 - J) / 2, b = (J1 - J2 + J) / 2, c = (-J1 + J2 + J) / 2, s = (J1 + J2 + J) / 2 + 1;
  mpq_class prefactor(mpz_class(J + 1) * factorial(a) * factorial(b) * factorial(c) * factorial((J1 + M1) / 2) *
                          factorial((J1 - M1) / 2) * factorial((J2 + M2) / 2) * factorial((J2 - M2) / 2) *
                          factorial((J + M) / 2) * factorial((J - M) / 2),
                      factorial(s));
  prefactor.canonicalize();
  mpq_class sum = 0;
  const int z_low = std::max({0, (J2 - J - M1) / 2, (J1 - J + M2) / 2});
  const int z_high = std::min({a, (J1 - M1) / 2, (J2 + M2) / 2});
  for (int z = z_low; z <= z_high; ++z) {
    mpq_class term(1, factorial(z) * factorial(a - z) * factorial((J1 - M1) / 2 - z) * factorial((J2 + M2) / 2 - z) *
                          factorial((J - J2 + M1) / 2 + z) * factorial((J - J1 - M2) / 2 + z));
    term.canonicalize();
    if (z % 2 == 0)
      sum += term;
    else
      sum -= term;
  }
  return mpf_class(sum, precision) * root(prefactor);
}

// The radial element of r^lam between oscillator states (n from 0) as the
// legacy formula defines it: for even lam + l1 + l2 the (-1)^(n1 + n2)
// signed radial integral, for odd lam + l1 + l2 the same sum with tau + 1/2
// over the same (truncated) range. 0 outside |l1 - l2| <= lam and
// |N1 - N2| <= lam.
inline mpf_class radial(int lam, int n1, int l1, int n2, int l2) {
  const mpf_class zero(0, precision);
  const int a = lam + l2 - l1, b = lam + l1 - l2;
  if (a < 0 || b < 0) return zero;
  const int quanta1 = 2 * n1 + l1, quanta2 = 2 * n2 + l2;
  if (std::abs(quanta1 - quanta2) > lam) return zero;
  const int tau1 = a / 2, tau2 = b / 2;
  const bool odd = (a % 2) != 0;
  // Normalisation n1! n2! / (Gamma(n1 + l1 + 3/2) Gamma(n2 + l2 + 3/2)),
  // without its 1/pi.
  mpq_class norm =
      mpq_class(factorial(n1) * factorial(n2)) / (half_gamma_ratio(n1 + l1 + 1) * half_gamma_ratio(n2 + l2 + 1));
  mpq_class taus = odd ? half_gamma_ratio(tau1 + 1) * half_gamma_ratio(tau2 + 1)  // times pi
                       : mpq_class(factorial(tau1) * factorial(tau2));
  const int low = std::max({0, n1 - tau1, n2 - tau2});
  const int high = std::min(n1, n2);
  mpq_class sum = 0;
  if (!odd) {
    const int h = (lam + l1 + l2) / 2;
    for (int s = low; s <= high; ++s) {
      // Gamma(s + h + 3/2) / sqrt(pi) over five factorials.
      sum += half_gamma_ratio(s + h + 1) / mpq_class(factorial(s) * factorial(n1 - s) * factorial(n2 - s) *
                                                     factorial(s + tau1 - n1) * factorial(s + tau2 - n2));
    }
    // sqrt(norm / pi) * taus * sqrt(pi) * sum
    return root(norm) * mpf_class(taus * sum, precision);
  }
  const int h = (lam + l1 + l2 + 1) / 2;
  for (int s = low; s <= high; ++s) {
    // (s + h)! over s! (n1 - s)! (n2 - s)! and two half-integer Gammas
    // (each with its sqrt(pi)).
    sum += mpq_class(factorial(s + h)) / (mpq_class(factorial(s) * factorial(n1 - s) * factorial(n2 - s)) *
                                          half_gamma_ratio(s + tau1 - n1 + 1) * half_gamma_ratio(s + tau2 - n2 + 1));
  }
  // sqrt(norm / pi) * taus pi * sum / pi = sqrt(norm) taus sum / sqrt(pi)
  return root(norm) * mpf_class(taus * sum, precision) / sqrt(pi());
}

}  // namespace spme::exact
