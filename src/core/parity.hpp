#pragma once

namespace spme {

// (-1)^k for any integer k, negative k included: exactly +1.0 or -1.0.
constexpr double parity_sign(long long k) { return k % 2 == 0 ? 1.0 : -1.0; }

}  // namespace spme
