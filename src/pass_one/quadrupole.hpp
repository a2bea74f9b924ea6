#pragma once

#include "core/orbit.hpp"

namespace spme {

// Elements (row, column) of the quadrupole components r^2 Y(2, mu): the
// first combination for mu = 0, 1, 2 (y0, y1, y2) and the second for
// mu = 1, 2 (y3, y4).
struct QuadrupoleElements {
  double y0 = 0.0;
  double y1 = 0.0;
  double y2 = 0.0;
  double y3 = 0.0;
  double y4 = 0.0;
};

// `radial_phase`: multiply by (-1)^(n_row + n_column), the deck's phase flag.
QuadrupoleElements quadrupole_elements(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase);

}  // namespace spme
