#pragma once
// Rationals made of factorials, kept as the exponents of their primes, for
// the exact factors that machine integers can hold once the factorials have
// cancelled (coupling_square, radial_square): the factorials never have to
// be multiplied out.

#include <array>
#include <cstdint>
#include <optional>

namespace spme::exact {

// GCC's and Clang's 128-bit integers (an extension of the language).
__extension__ using Wide = unsigned __int128;

// The primes below prime_limit: every factorial argument the fast factors
// take on is below it (larger ones are left to the general code).
inline constexpr int prime_limit = 1024;

struct Primes {
  std::array<int, 172> values{};  // there are 172 primes below 1024
  int count = 0;
  constexpr Primes() {
    for (int n = 2; n < prime_limit; ++n) {
      bool prime = true;
      for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) prime = false;
      if (prime) values[static_cast<std::size_t>(count++)] = n;
    }
  }
};
inline constexpr Primes primes{};
static_assert(primes.count == 172);

// a * b, or nothing when it overflows 128 bits.
inline std::optional<Wide> times(Wide a, Wide b) {
  Wide product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

// A rational kept as the exponents of the primes below prime_limit.
class PrimeExponents {
 public:
  // Multiplies by (n!)^times, 0 <= n < prime_limit (Legendre's formula;
  // from a table for the arguments of the usual bases).
  void factorial(int n, int times);
  // Multiplies by n^times, n >= 1; false when n has a prime factor of
  // prime_limit or more (and then nothing is changed that matters: the
  // caller gives up).
  bool integer(std::uint64_t n, int times);

  // square times the rational, in lowest terms, when both parts fit in 64
  // bits: the denominator's primes that divide `square` are cancelled
  // first. Only primes up to `largest` are looked at (none above it has a
  // non-zero exponent).
  struct Ratio {
    std::uint64_t numerator;
    std::uint64_t denominator;
  };
  std::optional<Ratio> times_square(Wide square, int largest) const;

 private:
  std::array<int, 172> exponents_{};
};

}  // namespace spme::exact
