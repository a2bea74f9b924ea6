/*
 * Decides from quantum numbers alone whether a standard operator can connect two orbitals. It
 * first applies the j triangle against spherical_rank, which is shared by every kind. It then
 * applies a test for each kind on l, n and the oscillator quanta.
 */
#include "core/selection_rules.hpp"

#include <cstdlib>

namespace spme {

bool may_connect(const StandardOperator& op, int n1, int l1, int two_j1, int n2, int l2, int two_j2) {
  const int two_rank = 2 * spherical_rank(op);
  if (std::abs(two_j1 - two_j2) > two_rank || two_j1 + two_j2 < two_rank) return false;
  const int quanta_apart = std::abs((2 * n1 + l1) - (2 * n2 + l2));
  switch (op.kind) {
    case StandardKind::multipole: {
      if ((l1 + op.rank + l2) % 2 != 0 || std::abs(l1 - l2) > op.rank || l1 + l2 < op.rank) return false;
      // Y_2 (power 0) is no polynomial, so any distance in quanta passes. With r^2Y_2, 0s (N = 0)
      // to 1d (N = 2 + 2 = 4) is ruled out, since 4 > 2.
      const bool polynomial = op.power >= op.rank && (op.power - op.rank) % 2 == 0;
      return !polynomial || quanta_apart <= op.power;
    }
    case StandardKind::radial:
      return l1 == l2 && (op.power % 2 != 0 || quanta_apart <= op.power);
    case StandardKind::momentum_squared:
      return l1 == l2 && quanta_apart <= 2;
    case StandardKind::vector:
    case StandardKind::cartesian:
      return n1 == n2 && l1 == l2 && (op.vector != AngularMomentum::j || two_j1 == two_j2);
    default:
      return n1 == n2 && l1 == l2 && two_j1 == two_j2;
  }
}

}  // namespace spme
