#pragma once
// How far the batch run's arithmetic keeps its accuracy. `cleb` sums
// exponentials of differences of log-factorials, whose absolute rounding
// grows with the factorials; `radelm` multiplies and divides Gamma values
// that overflow from 171 on. bench/legacy_accuracy measures both against
// exact rational values (tests/elements/legacy_accuracy): up to the bounds
// below every coupling and radial element the blocks use is within a
// relative error of 2e-12 (12 digits); one step beyond, the couplings jump
// to 1.3e-11 (j = 63/2) and the radial elements to 6e-11 (N = 99) and then
// to nothing, as the Gamma quotients underflow (docs/exact-values.md, "Limits of the
// legacy values").

#include <optional>
#include <string>

#include "core/orbit.hpp"

namespace spme {

struct LegacyLimits {
  int max_quanta = 0;  // oscillator quanta N = 2(n - 1) + l
  int max_jh = 0;      // jh = j + 1/2
};

inline constexpr LegacyLimits legacy_limits{.max_quanta = 98, .max_jh = 31};

// The accuracy the bounds keep: the largest relative error of a coupling or
// radial element within them.
inline constexpr double legacy_relative_error = 2e-12;

// Whether the orbit is a physical state is is_physical (pass_one/orbit.hpp).

// What is wrong with a physical orbit beyond the limits, e.g. "N = 2(n - 1)
// + l = 100 is above 98, ..."; nothing for an
// orbit within them (or for one that is not physical, whose elements the
// batch run gives as they come).
std::optional<std::string> legacy_limit_problem(const Orbit& orbit);

// Whether the orbit is physical and within the limits.
bool within_legacy_limits(const Orbit& orbit);

}  // namespace spme
