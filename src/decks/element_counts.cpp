#include "decks/element_counts.hpp"

#include <string>

#include "core/operators.hpp"
#include "elements/engine.hpp"
#include "records/unit_scope.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

// The counts of the listings of `pass` as the engine computes them, with
// the Gamma function's messages caught in memory.
std::vector<OperatorCount> count_elements(std::span<const Orbit> orbits, int pass, bool radial_phase,
                                          bool sx_only) {
  std::string messages;
  units().open_output(2, OutputUnit::to_memory("povel1.dat", messages));
  const UnitScope sink(2);
  ElementRequest request;
  request.operators = listed_batch_operators(pass, sx_only);
  request.thresholds = batch_thresholds();
  request.radial_phase = radial_phase;
  request.sx_only = sx_only;
  std::vector<OperatorCount> counts;
  for (const ComputedOperator& op : compute_elements(orbits, request)) {
    const BatchOperator id = *batch_operator_by_label(op.label);
    counts.push_back({label_of(id), static_cast<int>(op.elements.size())});
  }
  return counts;
}

}  // namespace

std::vector<OperatorCount> count_pass_one_elements(std::span<const Orbit> orbits, bool radial_phase, bool sx_only) {
  return count_elements(orbits, 1, radial_phase, sx_only);
}

int count_pass_two_elements(std::span<const Orbit> orbits) {
  // The phase of the deck changes signs only, never a magnitude.
  return count_elements(orbits, 2, false, false).front().count;
}

}  // namespace spme
