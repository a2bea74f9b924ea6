#include "exact/wigner_symbols.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/parity.hpp"
#include "exact/clebsch_gordan.hpp"
#include "exact/factorial_roots.hpp"

namespace spme::exact {

namespace {

// Whether the doubled a, b, c are the sides of a triangle with an integer
// sum a + b + c (in undoubled units).
bool is_triad(int two_a, int two_b, int two_c) {
  if (two_a < 0 || two_b < 0 || two_c < 0) return false;
  if (is_odd(two_a + two_b + two_c)) return false;
  return two_c <= two_a + two_b && two_c >= std::abs(two_a - two_b);
}

// Multiplies `root` by the square of the triangle coefficient
// Delta(a b c)^2 = (a + b - c)! (a - b + c)! (-a + b + c)! / (a + b + c + 1)!.
void multiply_triangle(PrimePowers& root, int two_a, int two_b, int two_c) {
  root.multiply_factorial((two_a + two_b - two_c) / 2);
  root.multiply_factorial((two_a - two_b + two_c) / 2);
  root.multiply_factorial((-two_a + two_b + two_c) / 2);
  root.multiply_factorial((two_a + two_b + two_c) / 2 + 1, -1);
}

mpq_class fraction(const mpz_class& numerator, const mpz_class& denominator) {
  mpq_class q(numerator, denominator);
  q.canonicalize();
  return q;
}

}  // namespace

Surd three_j(int two_j1, int two_j2, int two_j3, int two_m1, int two_m2, int two_m3) {
  if (two_m1 + two_m2 + two_m3 != 0) return {};
  // (j1 j2 j3; m1 m2 m3) = (-1)^(j1 - j2 - m3) <j1 m1 j2 m2 | j3 -m3> / sqrt(2 j3 + 1).
  const Surd coefficient = clebsch_gordan(two_j1, two_m1, two_j2, two_m2, two_j3, -two_m3);
  if (coefficient.is_zero()) return {};
  mpq_class over_root(1, two_j3 + 1);
  const Surd value = coefficient * Surd::sqrt_of(over_root);
  // Nonzero: j1 + m1, j2 + m2 and j3 + m3 are integers, so is j1 - j2 - m3.
  return is_odd((two_j1 - two_j2 - two_m3) / 2) ? -value : value;
}

Surd six_j(int two_j1, int two_j2, int two_j3, int two_j4, int two_j5, int two_j6) {
  if (!is_triad(two_j1, two_j2, two_j3) || !is_triad(two_j1, two_j5, two_j6) || !is_triad(two_j4, two_j2, two_j6) ||
      !is_triad(two_j4, two_j5, two_j3)) {
    return {};
  }
  PrimePowers root;
  multiply_triangle(root, two_j1, two_j2, two_j3);
  multiply_triangle(root, two_j1, two_j5, two_j6);
  multiply_triangle(root, two_j4, two_j2, two_j6);
  multiply_triangle(root, two_j4, two_j5, two_j3);

  // Racah: sum over t of (-1)^t (t + 1)! / (prod_k (t - a_k)! prod_k (b_k - t)!)
  // with the triad sums a_k and the sums b_k of opposite pairs of columns.
  const std::array<int, 4> a{(two_j1 + two_j2 + two_j3) / 2, (two_j1 + two_j5 + two_j6) / 2,
                             (two_j4 + two_j2 + two_j6) / 2, (two_j4 + two_j5 + two_j3) / 2};
  const std::array<int, 3> b{(two_j1 + two_j2 + two_j4 + two_j5) / 2, (two_j2 + two_j3 + two_j5 + two_j6) / 2,
                             (two_j3 + two_j1 + two_j6 + two_j4) / 2};
  const int t_low = *std::max_element(a.begin(), a.end());
  const int t_high = *std::min_element(b.begin(), b.end());
  if (t_low > t_high) return {};

  // The first term exactly; the others from it by the ratio of neighbours,
  // term(t + 1) / term(t) = -(t + 2) prod_k (b_k - t) / prod_k (t + 1 - a_k),
  // summed from the last term inwards as one fraction of integers:
  // 1 + r_0 (1 + r_1 (1 + ...)).
  mpz_class first_denominator = 1;
  for (int ak : a) first_denominator *= factorial(t_low - ak);
  for (int bk : b) first_denominator *= factorial(bk - t_low);
  const mpq_class first = fraction(factorial(t_low + 1), first_denominator) * (is_odd(t_low) ? -1 : 1);

  mpz_class numerator = 1;
  mpz_class denominator = 1;
  for (int t = t_high - 1; t >= t_low; --t) {
    mpz_class up = t + 2;
    for (int bk : b) up *= static_cast<unsigned long>(bk - t);
    mpz_class down = 1;
    for (int ak : a) down *= static_cast<unsigned long>(t + 1 - ak);
    // 1 + (-up / down) (numerator / denominator)
    denominator *= down;
    numerator = denominator - up * numerator;
  }
  return root.square_root() * (first * fraction(numerator, denominator));
}

}  // namespace spme::exact
