#pragma once
// How many elements of each operator of a set a pass would list: the
// engine's legacy values, bit for bit those of the passes, counted with the
// passes' thresholds. The capacities of earlier listing files were 400
// elements per operator in pass one and 500 in pass two.

#include <span>
#include <string_view>
#include <vector>

#include "core/orbit.hpp"

namespace spme {

inline constexpr int pass_one_capacity = 400;
inline constexpr int pass_two_capacity = 500;

struct OperatorCount {
  std::string_view label;
  int count = 0;
};

// The listed operators of pass one in listing order (Y0 Y1 Y3 Y2 Y4 JX JY SX,
// then SY SZ unless `sx_only`) with their counts. Messages of the Gamma
// function go to a sink on unit 2, which must not be open.
std::vector<OperatorCount> count_pass_one_elements(std::span<const Orbit> orbits, bool radial_phase, bool sx_only);
// The count of the r² listing of pass two; the same use of unit 2.
int count_pass_two_elements(std::span<const Orbit> orbits);

}  // namespace spme
