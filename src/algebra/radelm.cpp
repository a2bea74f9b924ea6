#include "algebra/radelm.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "algebra/gam.hpp"
#include "support/remembered.hpp"

namespace spme {

namespace {

// For even lam + l1 + l2 the value is (-1)^(n1 + n2) times the integral of
// R1(r) r^lam R2(r) r^2 dr over the normalised oscillator functions, written
// as a finite sum of quotients of Gamma values; the order of every product
// and quotient below fixes the last bit of the result. The arguments have
// passed both selection rules of radelm. Every Gamma argument is an integer
// or an integer plus one half: gam_of(n) is gam(n), gam_of_half(n) is
// gam(n + 1/2).
double radial_sum(int lam, int n1, int l1, int n2, int l2) {
  const int a = lam + l2 - l1;
  const int b = lam + l1 - l2;
  const int tau1 = a / 2;
  const int tau2 = b / 2;
  const int parity = a - 2 * tau1;  // 1 when lam + l1 + l2 is odd

  // The sum index t starts at 1 and stops where a factorial in a term would
  // get a negative argument; with the limits below every Gamma argument is at
  // least 1 (3/2 for the half-integer ones).
  const int t_high = std::min(n1, n2) + 1;
  int t_low = std::max(n1 - tau1, n2 - tau2) + 1;
  if (t_low <= 0) t_low = 1;

  // Normalisation of the two oscillator functions: sqrt(n! / Gamma(n + l + 3/2))
  // for each. The Gamma calls are made one by one in a fixed order.
  const double gam_n1 = gam_of(n1 + 1);
  const double q1 = gam_n1 / gam_of_half(n1 + l1 + 1);
  const double gam_n2 = gam_of(n2 + 1);
  const double q2 = gam_n2 / gam_of_half(n2 + l2 + 1);
  double w = std::sqrt(q2 * q1);

  // Gamma(n) or, for the factors that carry the half, Gamma(n + 1/2).
  const auto gamma_at = [](int n, bool plus_half) { return plus_half ? gam_of_half(n) : gam_of(n); };
  // Orbital momenta of opposite parity (odd lam + l1 + l2) take the same sum
  // with tau + 1/2 in place of tau in the factorials, over the same range,
  // and an integer argument in the numerator. Terms whose Gamma arguments
  // would fall to 1/2 or below are not part of it, so when the range starts
  // above t = 1 the odd value is not the full radial integral.
  const bool odd = parity == 1;

  // tau1! tau2!, tau1's factor first: for opposite parities the order of
  // the two products can change the last bit.
  const double gam_tau1 = gamma_at(tau1 + 1, odd);
  w = gamma_at(tau2 + 1, odd) * (gam_tau1 * w);

  const int h = (lam + l1 + l2 + parity) / 2;
  double sum = 0.0;
  for (int t = t_low; t <= t_high; ++t) {
    const double numerator = gamma_at(t + h, !odd);
    const double d1 = gam_of(t);
    const double d2 = gam_of(n1 - t + 2);
    const double d3 = gam_of(n2 - t + 2);
    const double d4 = gamma_at(tau1 + t - n1, odd);
    const double d5 = gamma_at(tau2 + t - n2, odd);
    sum += numerator / d1 / d2 / d3 / d4 / d5;
  }
  return w * sum;
}

// n and l of an element that radelm remembers: none negative, so gam writes
// no message for it and every message still appears at every call that
// makes it.
bool rememberable(int lam, int n1, int l1, int n2, int l2) {
  const auto in_range = [](int x) { return x >= 0 && x < 128; };
  return in_range(lam) && in_range(n1) && in_range(l1) && in_range(n2) && in_range(l2);
}

// The elements computed in this thread, by their arguments.
thread_local Remembered<std::uint64_t, double, 10> remembered_radial;

// Computes and remembers an element the table does not hold, out of line:
// the look-up in radelm stays small. Once the table is full (only bases far
// larger than a deck's fill it) the elements go to a growing map.
[[gnu::noinline]] double remember_radial(int lam, int n1, int l1, int n2, int l2, std::uint64_t key,
                                         std::uint64_t hash) {
  if (!remembered_radial.full()) return remembered_radial.insert(key, hash, radial_sum(lam, n1, l1, n2, l2));
  struct Tag;
  using Beyond = RememberedBeyond<Tag, std::uint64_t, double>;
  if (const double* known = Beyond::find(key, hash)) return *known;
  return Beyond::store(key, hash, radial_sum(lam, n1, l1, n2, l2));
}

}  // namespace

double radelm(int lam, int n1, int l1, int n2, int l2) {
  // A multipole of rank lam couples only orbital momenta within lam of each
  // other ...
  const int a = lam + l2 - l1;
  const int b = lam + l1 - l2;
  if (a < 0 || b < 0) return 0.0;

  // ... and r^lam changes the oscillator quanta 2n + l by at most lam.
  const int quanta1 = 2 * n1 + l1;
  const int quanta2 = 2 * n2 + l2;
  if (quanta1 > quanta2 + lam || quanta1 < quanta2 - lam) return 0.0;

  if (!rememberable(lam, n1, l1, n2, l2)) return radial_sum(lam, n1, l1, n2, l2);
  // The element of a pair depends only on n and l of its two orbits, and a
  // set of 99 orbits has some 20 different (n, l): the pair loops of both
  // passes ask 40,000 times a run for a few hundred elements.
  const std::uint64_t key = std::uint64_t(lam) << 28 | std::uint64_t(n1) << 21 | std::uint64_t(l1) << 14 |
                            std::uint64_t(n2) << 7 | std::uint64_t(l2);
  const std::uint64_t hash = mix_hash(0, key);
  if (const double* known = remembered_radial.find(key, hash)) return *known;
  return remember_radial(lam, n1, l1, n2, l2, key, hash);
}

}  // namespace spme
