#pragma once
// One basis state of a pass-one set, as read and as the element blocks use it.

#include "algebra/parity.hpp"

namespace spme {

// An orbit as the deck gives it: radial number n (from 1), l, jh = j + 1/2,
// mh = m + 1/2. Nothing is validated; non-physical values pass through.
struct Orbit {
  int n = 0;
  int l = 0;
  int jh = 0;
  int mh = 0;
};

// The quantities of an orbit that the element blocks read.
struct PreparedOrbit {
  int n_from_zero = 0;  // n - 1, the radial number the radial integrals count from 0
  int l = 0;
  int jh = 0;
  int mh = 0;
  double j = 0.0;         // jh - 1/2, exact
  double m = 0.0;         // mh - 1/2, exact
  double l_double = 0.0;  // l, the orbital momentum coupled with the spin
  // l, jh and mh within the two columns of a deck field (-9 to 99): the
  // range over which the shortcuts of the element blocks are checked.
  bool deck_sized = false;
};

inline PreparedOrbit prepare(const Orbit& orbit) {
  const auto two_columns = [](int x) { return x >= -9 && x <= 99; };
  return {orbit.n - 1,
          orbit.l,
          orbit.jh,
          orbit.mh,
          static_cast<double>(orbit.jh) - 0.5,
          static_cast<double>(orbit.mh) - 0.5,
          static_cast<double>(orbit.l),
          two_columns(orbit.l) && two_columns(orbit.jh) && two_columns(orbit.mh)};
}

}  // namespace spme
