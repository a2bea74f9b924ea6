#pragma once

namespace spme {

// Whether the integer k is odd, negative k included.
constexpr bool is_odd(long long k) { return k % 2 != 0; }

// (-1)^k for any integer k, negative k included: exactly +1.0 or -1.0.
constexpr double parity_sign(long long k) { return k % 2 == 0 ? 1.0 : -1.0; }

}  // namespace spme
