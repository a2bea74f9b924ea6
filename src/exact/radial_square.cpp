#include "exact/radial_square.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "exact/prime_exponents.hpp"

namespace spme::exact {

namespace {

// Gamma(k + 1/2) / sqrt(pi) = (2k)! / (4^k k!), `times` over.
void half_gamma(PrimeExponents& e, int k, int times) {
  e.factorial(2 * k, times);
  e.factorial(k, -times);
  e.integer(2, -2 * k * times);
}

}  // namespace

std::optional<SquaredCoupling> radial_r2_square(int n1, int l1, int n2, int l2) {
  // The same selection rules and sum as radial_r2 (radial.cpp):
  //   value = sqrt(n1! n2! / (g(n1 + l1 + 1) g(n2 + l2 + 1)))
  //           tau1! tau2! sum_s g(s + h + 1) / (s! (n1 - s)! (n2 - s)!
  //                                           (s + tau1 - n1)! (s + tau2 - n2)!),
  // g(k) = Gamma(k + 1/2) / sqrt(pi); every term positive.
  if (n1 < 0 || n2 < 0 || l1 < 0 || l2 < 0) throw std::domain_error("negative radial quantum number");
  constexpr int lam = 2;
  const int a = lam + l2 - l1;
  const int b = lam + l1 - l2;
  if (a < 0 || b < 0) return SquaredCoupling{};
  const int quanta1 = 2 * n1 + l1;
  const int quanta2 = 2 * n2 + l2;
  if (quanta1 > quanta2 + lam || quanta1 < quanta2 - lam) return SquaredCoupling{};
  if ((l1 + l2) % 2 != 0) return SquaredCoupling{};
  const int tau1 = a / 2;
  const int tau2 = b / 2;
  const int h = (lam + l1 + l2) / 2;
  const int s_low = std::max({0, n1 - tau1, n2 - tau2});
  const int s_high = std::min(n1, n2);
  if (s_low > s_high) return SquaredCoupling{};
  const int largest = 2 * std::max({n1 + l1 + 1, n2 + l2 + 1, s_high + h + 1}) + 1;
  if (largest >= prime_limit) return std::nullopt;

  // Term s relative to the one before: g(s + h + 1) / g(s + h) = (2(s + h)
  // + 1) / 2, and the factorials of the denominator each one factor apart.
  // f(t) and g(t), products of those factors up to term t, with g(t)
  // dividing g(last); the sum over g(last) is the integer
  // sum_t f(t) g(last) / g(t).
  const int terms = s_high - s_low + 1;
  std::array<Wide, 4> up{};
  std::array<Wide, 4> down{};
  if (terms > static_cast<int>(up.size())) return std::nullopt;
  up[0] = down[0] = 1;
  for (int t = 1; t < terms; ++t) {
    const int s = s_low + t;
    const auto f =
        times(up[static_cast<std::size_t>(t - 1)],
              static_cast<Wide>(2 * (s + h) + 1) * static_cast<Wide>(n1 - s + 1) * static_cast<Wide>(n2 - s + 1));
    const auto g =
        times(down[static_cast<std::size_t>(t - 1)],
              static_cast<Wide>(2 * s) * static_cast<Wide>(s + tau1 - n1) * static_cast<Wide>(s + tau2 - n2));
    if (!f || !g) return std::nullopt;
    up[static_cast<std::size_t>(t)] = *f;
    down[static_cast<std::size_t>(t)] = *g;
  }
  const Wide common = down[static_cast<std::size_t>(terms - 1)];
  Wide sum = 0;
  for (int t = 0; t < terms; ++t) {
    const auto term = times(up[static_cast<std::size_t>(t)], common / down[static_cast<std::size_t>(t)]);
    if (!term || __builtin_add_overflow(sum, *term, &sum)) return std::nullopt;
  }

  // The square: the normalisation, (tau1! tau2!)^2, the first term squared
  // and 1 / g(last)^2, times sum^2.
  PrimeExponents e;
  e.factorial(n1, 1);
  e.factorial(n2, 1);
  half_gamma(e, n1 + l1 + 1, -1);
  half_gamma(e, n2 + l2 + 1, -1);
  e.factorial(tau1, 2);
  e.factorial(tau2, 2);
  half_gamma(e, s_low + h + 1, 2);
  for (int x : {s_low, n1 - s_low, n2 - s_low, s_low + tau1 - n1, s_low + tau2 - n2}) e.factorial(x, -2);
  for (int t = 1; t < terms; ++t) {
    const int s = s_low + t;
    for (const int x : {2 * s, s + tau1 - n1, s + tau2 - n2})
      if (!e.integer(static_cast<std::uint64_t>(x), -2)) return std::nullopt;
  }
  const auto sum_squared = times(sum, sum);
  if (!sum_squared) return std::nullopt;
  const auto ratio = e.times_square(*sum_squared, largest);
  if (!ratio) return std::nullopt;
  return SquaredCoupling{1, ratio->numerator, ratio->denominator};
}

}  // namespace spme::exact
