#pragma once
// Which orbits are physical states, the only ones with exact elements.

#include <optional>
#include <stdexcept>
#include <string>

#include "pass_one/orbit.hpp"

namespace spme::exact {

// The largest n and l whose exact elements the caches can key.
inline constexpr int largest_exact_quantum = 1000;

// Why `orbit` is not a physical state (n >= 1, l >= 0, jh = l or l + 1 and
// at least 1, mh from 1 - jh to jh), or is beyond the range of the exact
// values; nothing when it is fine.
std::optional<std::string> why_not_exact(const Orbit& orbit);

// An orbit without exact elements, named by its four numbers.
class NotPhysicalError : public std::runtime_error {
 public:
  NotPhysicalError(const Orbit& orbit, const std::string& reason);
  const Orbit& orbit() const { return orbit_; }

 private:
  Orbit orbit_;
};

// Throws NotPhysicalError unless `orbit` has exact elements.
void require_physical(const Orbit& orbit);

}  // namespace spme::exact
