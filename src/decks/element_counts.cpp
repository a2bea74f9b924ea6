#include "decks/element_counts.hpp"

#include <array>
#include <string>

#include "algebra/radelm.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "records/listing.hpp"
#include "records/unit_scope.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

// Runs `count_pair` over the lower triangle with the Gamma function's
// messages caught in memory.
template <class CountPair>
void over_lower_triangle(std::span<const Orbit> orbits, CountPair count_pair) {
  std::string messages;
  units().open_output(2, OutputUnit::to_memory("povel1.dat", messages));
  const UnitScope sink(2);
  for (std::size_t i = 0; i < orbits.size(); ++i)
    for (std::size_t j = 0; j <= i; ++j) count_pair(orbits[i], orbits[j]);
}

}  // namespace

std::vector<OperatorCount> count_pass_one_elements(std::span<const Orbit> orbits, bool radial_phase, bool sx_only) {
  std::vector<OperatorCount> counts = {{"Y0", 0}, {"Y1", 0}, {"Y3", 0}, {"Y2", 0},
                                       {"Y4", 0}, {"JX", 0}, {"JY", 0}, {"SX", 0}};
  if (!sx_only) counts.insert(counts.end(), {{"SY", 0}, {"SZ", 0}});
  over_lower_triangle(orbits, [&](const Orbit& row_orbit, const Orbit& column_orbit) {
    const PreparedOrbit row = prepare(row_orbit);
    const PreparedOrbit column = prepare(column_orbit);
    const QuadrupoleElements q = quadrupole_elements(row, column, radial_phase);
    const AngularSpinElements a = angular_spin_elements(row, column, sx_only);
    const std::array<double, 10> elements = {q.y0, q.y1, q.y3, q.y2, q.y4, a.jx, a.jy, a.sx, a.sy, a.sz};
    for (std::size_t op = 0; op < counts.size(); ++op)
      if (is_listed(elements[op], pass_one_threshold)) ++counts[op].count;
  });
  return counts;
}

int count_pass_two_elements(std::span<const Orbit> orbits) {
  int count = 0;
  over_lower_triangle(orbits, [&](const Orbit& row, const Orbit& column) {
    // The phase of the deck changes signs only, never a magnitude.
    if (is_listed(radelm(2, row.n - 1, row.l, column.n - 1, column.l), pass_two_threshold)) ++count;
  });
  return count;
}

}  // namespace spme
