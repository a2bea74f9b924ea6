#pragma once
// Which orbits have values of the kind asked for: the legacy values keep
// their accuracy only up to the limits of elements/legacy_limits.hpp, and
// exact values exist only for physical states. Every caller that computes
// refuses the first orbit without them in the same words.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/orbit.hpp"
#include "elements/computed.hpp"

namespace spme {

// What keeps `orbit` from having values of the kind asked for: for legacy
// values a physical orbit beyond their range of accuracy, for exact values
// an orbit that is not a physical state; nothing when it has them.
std::optional<std::string> values_problem(const Orbit& orbit, ValueKind values);

// The line (or record) and first column of orbit k of a set, for the
// diagnostic; 0 for a part that is unknown.
using OrbitPlace = std::function<std::pair<long, int>(std::size_t k)>;

// Throws BasisError "SOURCE:LINE:COLUMN: orbit K (LABEL) of set S: PROBLEM"
// for the first orbit of `orbits` without values of the kind asked for.
void require_values(std::span<const Orbit> orbits, int set, const std::string& source, ValueKind values,
                    const OrbitPlace& place);

}  // namespace spme
