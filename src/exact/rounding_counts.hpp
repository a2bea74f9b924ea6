#pragma once
// How the non-zero exact elements returned so far were rounded: decided
// from a double-double approximation or, for a rational value, from its
// fraction (fast), or from exact enclosures (slow). An element remembered by
// its quantum numbers is counted as decided once, when first rounded.

#include <cstdint>
#include <string>

namespace spme::exact {

struct RoundingCounts {
  std::uint64_t elements = 0;  // non-zero elements returned
  std::uint64_t fast = 0;
  std::uint64_t slow = 0;

  RoundingCounts& operator+=(const RoundingCounts& other) {
    elements += other.elements;
    fast += other.fast;
    slow += other.slow;
    return *this;
  }
};

// "492107 exact elements, 303251 roundings decided, 0 by the slow path".
std::string describe(const RoundingCounts& counts);

}  // namespace spme::exact
