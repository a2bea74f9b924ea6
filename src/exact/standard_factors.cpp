#include "exact/standard_factors.hpp"

#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

#include "core/parity.hpp"
#include "exact/factorial_roots.hpp"
#include "exact/radial_power.hpp"
#include "exact/wigner_symbols.hpp"

namespace spme::exact {

namespace {

mpq_class ratio(long a, long b) {
  mpq_class q(a, b);
  q.canonicalize();
  return q;
}

Surd signed_surd(long long exponent, Surd x) { return is_odd(exponent) ? -x : x; }

// sqrt(prod factors / denominator) for positive factors, through their
// primes: no large number is ever factored.
Surd root_of(std::initializer_list<long> factors, long denominator = 1) {
  PrimePowers powers;
  for (long f : factors) powers.multiply(static_cast<unsigned long>(f));
  powers.multiply(static_cast<unsigned long>(denominator), -1);
  return powers.square_root();
}

// j (j + 1) from the doubled j.
mpq_class j_times_j_plus_one(int two_j) { return ratio(static_cast<long>(two_j) * (two_j + 2), 4); }

// <(l1 1/2) j1 || Y_L || (l2 1/2) j2> (Edmonds), or of C_L = sqrt(4 pi / (2L + 1)) Y_L:
//   (-1)^(l1 + 1/2 + j2 + L) sqrt((2j1 + 1)(2j2 + 1)) {l1 j1 1/2; j2 l2 L} <l1||Y_L||l2>,
//   <l1||Y_L||l2> = (-1)^l1 sqrt((2l1 + 1)(2L + 1)(2l2 + 1) / (4 pi)) (l1 L l2; 0 0 0).
ExactNumber multipole_angular(int rank, bool racah, int l1, int two_j1, int l2, int two_j2) {
  if (is_odd(l1 + rank + l2)) return {};
  const Surd orbital = three_j(2 * l1, 2 * rank, 2 * l2, 0, 0, 0);
  if (orbital.is_zero()) return {};
  const Surd recoupling = six_j(2 * l1, two_j1, 1, two_j2, 2 * l2, 2 * rank);
  if (recoupling.is_zero()) return {};
  // Y_L: sqrt(... (2L + 1) / 4) over sqrt(pi); C_L: the 2L + 1 and 4 pi cancel.
  const Surd root = racah ? root_of({two_j1 + 1, two_j2 + 1, 2 * l1 + 1, 2 * l2 + 1})
                          : root_of({two_j1 + 1, two_j2 + 1, 2 * l1 + 1, 2 * l2 + 1, 2 * rank + 1}, 4);
  const long long exponent = (2LL * l1 + 1 + two_j2) / 2 + rank + l1;
  return {signed_surd(exponent, root * recoupling * orbital), racah ? 0 : 1};
}

// <(l 1/2) j1 || L || (l 1/2) j2>
//   = (-1)^(l + 1/2 + j2 + 1) sqrt((2j1 + 1)(2j2 + 1)) {l j1 1/2; j2 l 1} sqrt(l (l + 1)(2l + 1)).
Surd orbital_angular(int l, int two_j1, int two_j2) {
  if (l == 0) return {};
  const Surd recoupling = six_j(2 * l, two_j1, 1, two_j2, 2 * l, 2);
  const Surd root = root_of({two_j1 + 1, two_j2 + 1, l, l + 1, 2 * l + 1});
  return signed_surd((2LL * l + 1 + two_j2) / 2 + 1, root * recoupling);
}

// <(l 1/2) j1 || S || (l 1/2) j2> = (-1)^(l + 1/2 + j1 + 1) sqrt((2j1 + 1)(2j2 + 1)) {1/2 j1 l; j2 1/2 1} sqrt(3/2).
Surd spin_angular(int l, int two_j1, int two_j2) {
  const Surd recoupling = six_j(1, two_j1, 2 * l, two_j2, 1, 2);
  const Surd root = root_of({3, two_j1 + 1, two_j2 + 1}, 2);
  return signed_surd((2LL * l + 1 + two_j1) / 2 + 1, root * recoupling);
}

// <(l 1/2) j || J || (l 1/2) j> = sqrt(j (j + 1)(2j + 1)).
Surd total_angular(int two_j) { return root_of({two_j, two_j + 2, two_j + 1}, 4); }

// The scalars' angular values within one (l 1/2) j.
mpq_class square_value(AngularMomentum v, int l, int two_j) {
  switch (v) {
    case AngularMomentum::j:
      return j_times_j_plus_one(two_j);
    case AngularMomentum::l:
      return static_cast<long>(l) * (l + 1);
    case AngularMomentum::s:
      return ratio(3, 4);
  }
  return 0;
}

mpq_class spin_orbit_value(int l, int two_j) {
  // l.s = (j (j + 1) - l (l + 1) - 3/4) / 2
  return (j_times_j_plus_one(two_j) - static_cast<long>(l) * (l + 1) - ratio(3, 4)) / 2;
}

}  // namespace

ExactNumber radial_factor(const StandardOperator& op, int n1, int l1, int n2, int l2) {
  switch (op.kind) {
    case StandardKind::multipole:
      return radial_integral(op.power, n1, l1, n2, l2);
    case StandardKind::radial:
      return l1 == l2 ? radial_integral(op.power, n1, l1, n2, l2) : ExactNumber{};
    case StandardKind::momentum_squared: {
      // Within one l: 2n + l + 3/2 on the diagonal, +sqrt((n + 1)(n + l + 3/2))
      // between n and n + 1 (r^2 has the opposite sign there).
      if (l1 != l2) return {};
      if (n1 == n2) return {Surd::rational(ratio(4L * n1 + 2L * l1 + 3, 2)), 0};
      if (std::abs(n1 - n2) != 1) return {};
      const int n = n1 < n2 ? n1 : n2;
      return {root_of({n + 1, 2 * n + 2 * l1 + 3}, 2), 0};
    }
    case StandardKind::quanta:
      if (n1 != n2 || l1 != l2) return {};
      return {Surd::rational(2L * n1 + l1), 0};
    case StandardKind::hamiltonian:
      if (n1 != n2 || l1 != l2) return {};
      return {Surd::rational(ratio(4L * n1 + 2L * l1 + 3, 2)), 0};
    default:
      if (n1 != n2 || l1 != l2) return {};
      return {Surd::rational(1), 0};
  }
}

ExactNumber angular_factor(const StandardOperator& op, int l1, int two_j1, int l2, int two_j2) {
  if (op.kind == StandardKind::multipole) return multipole_angular(op.rank, op.racah, l1, two_j1, l2, two_j2);
  if (l1 != l2) return {};
  const int l = l1;
  switch (op.kind) {
    case StandardKind::vector:
    case StandardKind::cartesian:
      switch (op.vector) {
        case AngularMomentum::j:
          return {two_j1 == two_j2 ? total_angular(two_j1) : Surd{}, 0};
        case AngularMomentum::l:
          return {orbital_angular(l, two_j1, two_j2), 0};
        case AngularMomentum::s:
          return {spin_angular(l, two_j1, two_j2), 0};
      }
      return {};
    default:
      break;
  }
  if (two_j1 != two_j2) return {};
  switch (op.kind) {
    case StandardKind::square:
      return {Surd::rational(square_value(op.vector, l, two_j1)), 0};
    case StandardKind::spin_orbit:
      return {Surd::rational(spin_orbit_value(l, two_j1)), 0};
    default:
      return {Surd::rational(1), 0};
  }
}

Surd cartesian_factor(CartesianForm form, int mu) {
  const Surd root_half = Surd::sqrt_of(ratio(1, 2));
  switch (form) {
    case CartesianForm::x:
      if (mu == -1) return root_half;
      if (mu == 1) return -root_half;
      return {};
    case CartesianForm::iy:
      return mu == 1 || mu == -1 ? -root_half : Surd{};
    case CartesianForm::z:
      return mu == 0 ? Surd::rational(1) : Surd{};
    case CartesianForm::raising:
      return mu == 1 ? Surd::term(-1, 2) : Surd{};
    case CartesianForm::lowering:
      return mu == -1 ? Surd::term(1, 2) : Surd{};
  }
  return {};
}

}  // namespace spme::exact
