/*
 * Gives the reason an orbit lacks values of the asked kind, taking legacy limits or the exact
 * check, and stops a set at its first such orbit with a located BasisError.
 */
#include "elements/value_limits.hpp"

#include "basis/basis.hpp"
#include "core/orbit_label.hpp"
#include "elements/legacy_limits.hpp"
#include "exact/physical_orbit.hpp"

namespace spme {

std::optional<std::string> values_problem(const Orbit& orbit, ValueKind values) {
  // Legacy values never go through the exact check.
  if (values == ValueKind::legacy) return legacy_limit_problem(orbit);
  if (auto reason = exact::why_not_exact(orbit)) {
    std::string text = "no exact elements: ";
    return text.append(*reason);
  }
  return std::nullopt;
}

void require_values(std::span<const Orbit> orbits, int set, const std::string& source, ValueKind values,
                    const OrbitPlace& place) {
  for (std::size_t k = 0; k < orbits.size(); ++k) {
    const Orbit& orbit = orbits[k];
    if (const auto problem = values_problem(orbit, values)) {
      // place takes the zero-based index while the message counts from one: k = 0 is reported as
      // "orbit 1".
      const auto [line, column] = place(k);
      std::string text = "orbit ";
      text.append(std::to_string(k + 1)).append(" (").append(orbit_label(orbit)).append(") of set ");
      text.append(std::to_string(set)).append(": ").append(*problem);
      throw BasisError(source, line, column, text);
    }
  }
}

}  // namespace spme
