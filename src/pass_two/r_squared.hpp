#pragma once
// The r^2 element between two orbits as pass two lists it: the radial
// integral <n l| r^2 |n' l'> (oscillator length 1, radial numbers from 0),
// times (-1)^(n + n') when the deck's phase flag asks for the radial
// phase. The element engine takes the same function, so that its legacy R
// values are pass two's bit for bit.

#include "algebra/radelm.hpp"
#include "core/parity.hpp"

namespace spme {

// What the r^2 element reads of an orbit: its radial number from 0 and l.
struct RadialState {
  int n_from_zero = 0;
  int l = 0;
};

inline double r_squared_element(RadialState row, RadialState column, bool radial_phase) {
  double r = radelm(2, row.n_from_zero, row.l, column.n_from_zero, column.l);
  if (radial_phase) r = parity_sign(static_cast<long long>(row.n_from_zero) + column.n_from_zero) * r;
  return r;
}

}  // namespace spme
