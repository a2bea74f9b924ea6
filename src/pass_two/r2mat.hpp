#pragma once

namespace spme {

// Pass two: reads the orbit sets of the deck on unit 1 and writes the
// listing of the r-squared matrix of every non-empty set on unit 3.
void r2mat();

}  // namespace spme
