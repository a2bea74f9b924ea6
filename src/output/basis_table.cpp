#include "output/basis_table.hpp"

#include "commands/number_text.hpp"
#include "commands/orbit_label.hpp"

namespace spme {

std::string basis_csv(const ComputedRun& run) {
  std::string text = "set,index,n,l,jh,mh,label,projection\n";
  for (const ComputedSet& set : run.sets) {
    int index = 0;
    for (const Orbit& orbit : set.orbits) {
      // The labels hold letters, digits, '/', '=', '(', ')', '-' and one
      // space: nothing CSV needs to quote.
      text.append(std::to_string(set.set)).append(",").append(std::to_string(++index));
      for (const int quantum : {orbit.n, orbit.l, orbit.jh, orbit.mh}) text.append(",").append(std::to_string(quantum));
      text.append(",").append(orbit_label(orbit)).append(",").append(shortest_text(signed_projection(orbit))).append("\n");
    }
  }
  return text;
}

}  // namespace spme
