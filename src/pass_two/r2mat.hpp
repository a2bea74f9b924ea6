#pragma once

namespace spme {

// An r-squared element of smaller magnitude is negligible and not listed.
inline constexpr double pass_two_threshold = 1e-7;

// Pass two: reads the orbit sets of the deck on unit 1 and writes the
// listing of the r-squared matrix of every non-empty set on unit 3.
void r2mat();

}  // namespace spme
