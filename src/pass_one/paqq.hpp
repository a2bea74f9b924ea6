#pragma once

namespace spme {

// Pass one: reads the orbit sets of the deck on unit 1 and writes, per set,
// the orbit echo, the quadrupole, angular-momentum and spin listings, the
// projection table and the orbit values on unit 2.
void paqq();

}  // namespace spme
