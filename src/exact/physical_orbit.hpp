#pragma once
// Which orbits are physical states, the only ones with exact elements.

#include <optional>
#include <string>

#include "core/orbit.hpp"
#include "support/error.hpp"

namespace spme::exact {

// The largest n and l whose exact elements the caches can key.
inline constexpr int largest_exact_quantum = 1000;

// Why `orbit` is not a physical state (n >= 1, l >= 0, jh = l or l + 1 and
// at least 1, mh from 1 - jh to jh), or is beyond the range of the exact
// values; nothing when it is fine.
std::optional<std::string> why_not_exact(const Orbit& orbit);

// An orbit without exact elements, named by its four numbers.
class NotPhysicalError : public Error {
 public:
  NotPhysicalError(const Orbit& orbit, const std::string& reason);
  const Orbit& orbit() const { return orbit_; }

 private:
  Orbit orbit_;
};

// Whether `orbit` has exact elements (no reason given by why_not_exact).
inline bool has_exact_elements(const Orbit& o) {
  return is_physical(o) && o.n <= largest_exact_quantum && o.l <= largest_exact_quantum;
}

// Throws NotPhysicalError unless `orbit` has exact elements.
void throw_not_physical(const Orbit& orbit);
inline void require_physical(const Orbit& orbit) {
  if (!has_exact_elements(orbit)) throw_not_physical(orbit);
}

}  // namespace spme::exact
