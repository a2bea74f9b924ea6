/*
 * Reduces a list of orbits to one orbit per shell (n, l, jh), keeping each shell's first orbit in
 * input order.
 */
#include <algorithm>

#include "basis/basis.hpp"

namespace spme {

std::vector<Orbit> one_orbit_per_orbital(const std::vector<Orbit>& orbits) {
  std::vector<Orbit> orbitals;
  for (const Orbit& o : orbits) {
    const auto same = [&](const Orbit& p) { return p.n == o.n && p.l == o.l && p.jh == o.jh; };
    if (std::none_of(orbitals.begin(), orbitals.end(), same)) orbitals.push_back(o);
  }
  return orbitals;
}

}  // namespace spme
