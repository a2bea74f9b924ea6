#include "exact/prime_exponents.hpp"

namespace spme::exact {

void PrimeExponents::factorial(int n, int times) {
  for (int k = 0; k < primes.count; ++k) {
    const int p = primes.values[static_cast<std::size_t>(k)];
    if (p > n) break;
    int e = 0;
    for (int q = n / p; q > 0; q /= p) e += q;
    exponents_[static_cast<std::size_t>(k)] += e * times;
  }
}

bool PrimeExponents::integer(std::uint64_t n, int times) {
  for (int k = 0; k < primes.count && n > 1; ++k) {
    const auto p = static_cast<std::uint64_t>(primes.values[static_cast<std::size_t>(k)]);
    while (n % p == 0) {
      n /= p;
      exponents_[static_cast<std::size_t>(k)] += times;
    }
  }
  return n == 1;
}

std::optional<PrimeExponents::Ratio> PrimeExponents::times_square(Wide square, int largest) const {
  Wide numerator = square;
  Wide denominator = 1;
  for (int k = 0; k < primes.count && primes.values[static_cast<std::size_t>(k)] <= largest; ++k) {
    const auto p = static_cast<Wide>(primes.values[static_cast<std::size_t>(k)]);
    int exponent = exponents_[static_cast<std::size_t>(k)];
    while (exponent < 0 && numerator % p == 0) {
      numerator /= p;
      ++exponent;
    }
    for (; exponent > 0; --exponent) {
      const auto grown = times(numerator, p);
      if (!grown) return std::nullopt;
      numerator = *grown;
    }
    for (; exponent < 0; ++exponent) {
      const auto grown = times(denominator, p);
      if (!grown) return std::nullopt;
      denominator = *grown;
    }
  }
  constexpr Wide limit = Wide{1} << 64;
  if (numerator >= limit || denominator >= limit) return std::nullopt;
  return Ratio{static_cast<std::uint64_t>(numerator), static_cast<std::uint64_t>(denominator)};
}

}  // namespace spme::exact
