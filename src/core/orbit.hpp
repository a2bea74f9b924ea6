#pragma once
// One basis state of a pass-one set, as read and as the element blocks use it.

#include <optional>

#include "core/parity.hpp"

namespace spme {

// An orbit as the deck gives it: radial number n (from 1), l, jh = j + 1/2,
// mh = m + 1/2. Nothing is validated; non-physical values pass through.
struct Orbit {
  int n = 0;
  int l = 0;
  int jh = 0;
  int mh = 0;
};

// The rules an orbit obeys when it is a physical state, in the order they
// are checked: n >= 1, l >= 0, j = l -+ 1/2 (jh = l or l + 1) and at least
// 1/2 (jh >= 1), and |m| <= j (1 - jh <= mh <= jh).
enum class OrbitRule { n_from_one, l_not_negative, jh_is_l_or_l_plus_one, jh_at_least_one, mh_within_j };

// The first rule, from `from` on, that `orbit` breaks; nothing when it
// keeps them. The one statement of what a physical state is: the basis
// rules, the deck check, the limits of the legacy values and the exact
// values all ask it, each with its own words for the rule broken.
constexpr std::optional<OrbitRule> broken_orbit_rule(const Orbit& o, OrbitRule from = OrbitRule::n_from_one) {
  const auto asked = [from](OrbitRule rule) { return rule >= from; };
  if (asked(OrbitRule::n_from_one) && o.n < 1) return OrbitRule::n_from_one;
  if (asked(OrbitRule::l_not_negative) && o.l < 0) return OrbitRule::l_not_negative;
  if (asked(OrbitRule::jh_is_l_or_l_plus_one) && o.jh != o.l && o.jh != o.l + 1)
    return OrbitRule::jh_is_l_or_l_plus_one;
  if (asked(OrbitRule::jh_at_least_one) && o.jh < 1) return OrbitRule::jh_at_least_one;
  if (asked(OrbitRule::mh_within_j) && (o.mh < 1 - o.jh || o.mh > o.jh)) return OrbitRule::mh_within_j;
  return std::nullopt;
}

// Whether the orbit is a physical state: it breaks none of the rules.
constexpr bool is_physical(const Orbit& o) { return !broken_orbit_rule(o).has_value(); }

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
