#pragma once
// Bases built in the tests: the oscillator shells up to N quanta, shell by
// shell, every (n, l, j), m decreasing.

#include <vector>

#include "core/orbit.hpp"

namespace spme::testing {

// All orbits with 2(n - 1) + l <= max_quanta (only those of parity
// `parity` when it is 0 or 1), m > 0 or every m.
inline std::vector<Orbit> oscillator_basis(int max_quanta, bool all_m, int parity = -1) {
  std::vector<Orbit> orbits;
  for (int quanta = 0; quanta <= max_quanta; ++quanta) {
    if (parity >= 0 && quanta % 2 != parity) continue;
    for (int l = quanta; l >= 0; l -= 2) {
      const int n = (quanta - l) / 2 + 1;
      for (int jh = l + 1; jh >= std::max(l, 1); --jh)
        for (int mh = jh; mh >= (all_m ? 1 - jh : 1); --mh) orbits.push_back({n, l, jh, mh});
    }
  }
  return orbits;
}

}  // namespace spme::testing
