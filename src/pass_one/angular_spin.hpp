#pragma once

#include "core/orbit.hpp"

namespace spme {

// Elements (row, column) of Jx, Jy and Sx, Sy, Sz between two orbits. An
// element the block does not set is +0.0, like a cleared matrix element.
struct AngularSpinElements {
  double jx = 0.0;
  double jy = 0.0;
  double sx = 0.0;
  double sy = 0.0;
  double sz = 0.0;
};

// The operators act within one shell: orbits of the same radial number and
// the same l. The block stores nothing for a pair of different shells.
inline bool same_shell(const PreparedOrbit& row, const PreparedOrbit& column) {
  return row.n_from_zero == column.n_from_zero && row.l == column.l;
}

// `sx_only`: the deck's spin-extent flag is on, Sy and Sz are not wanted.
AngularSpinElements angular_spin_elements(const PreparedOrbit& row, const PreparedOrbit& column, bool sx_only);

}  // namespace spme
