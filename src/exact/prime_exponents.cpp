#include "exact/prime_exponents.hpp"

namespace spme::exact {

namespace {

// The exponents of the primes in n! for n below table_limit (Legendre's
// formula, worked out when compiling): the coupling and radial squares take
// a dozen factorials each, and a row of the table costs a few additions
// where the formula costs a division per prime and power. The exponent of 2
// in 255! is 247, the largest: every entry fits a byte.
constexpr int table_limit = 256;
constexpr int table_primes = 54;  // the primes below 256
static_assert(primes.values[table_primes - 1] < table_limit && primes.values[table_primes] >= table_limit);

struct FactorialTable {
  std::array<std::array<std::uint8_t, table_primes>, table_limit> exponents{};
  std::array<std::uint8_t, table_limit> prime_count{};  // of the primes up to n
  constexpr FactorialTable() {
    for (int n = 0; n < table_limit; ++n) {
      int count = 0;
      for (int k = 0; k < table_primes && primes.values[static_cast<std::size_t>(k)] <= n; ++k, ++count) {
        const int p = primes.values[static_cast<std::size_t>(k)];
        int e = 0;
        for (int q = n / p; q > 0; q /= p) e += q;
        exponents[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(e);
      }
      prime_count[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(count);
    }
  }
};
constexpr FactorialTable factorial_table{};

}  // namespace

void PrimeExponents::factorial(int n, int times) {
  if (n < table_limit) {
    const auto& row = factorial_table.exponents[static_cast<std::size_t>(n)];
    const int count = factorial_table.prime_count[static_cast<std::size_t>(n)];
    for (int k = 0; k < count; ++k) exponents_[static_cast<std::size_t>(k)] += row[static_cast<std::size_t>(k)] * times;
    return;
  }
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
    // In 64 bits while the numerator fits: a division of 128 bits is a call
    // and several times as slow.
    while (exponent < 0) {
      if (numerator >> 64 == 0) {
        const auto narrow = static_cast<std::uint64_t>(numerator);
        const auto prime = static_cast<std::uint64_t>(p);
        if (narrow % prime != 0) break;
        numerator = narrow / prime;
      } else {
        if (numerator % p != 0) break;
        numerator /= p;
      }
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
