#include "elements/pair_values.hpp"

#include <stdexcept>

#include "exact/exact_elements.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "pass_two/r_squared.hpp"

namespace spme {
namespace {

// The elements of a block at their operators' places.
void place(PairValues& v, const QuadrupoleElements& q) {
  v[index_of(BatchOperator::y0)] = q.y0;
  v[index_of(BatchOperator::y1)] = q.y1;
  v[index_of(BatchOperator::y3)] = q.y3;
  v[index_of(BatchOperator::y2)] = q.y2;
  v[index_of(BatchOperator::y4)] = q.y4;
}

void place(PairValues& v, const AngularSpinElements& a) {
  v[index_of(BatchOperator::jx)] = a.jx;
  v[index_of(BatchOperator::jy)] = a.jy;
  v[index_of(BatchOperator::sx)] = a.sx;
  v[index_of(BatchOperator::sy)] = a.sy;
  v[index_of(BatchOperator::sz)] = a.sz;
}

// The batch run's own arithmetic: the quadrupole block and the
// angular-momentum and spin block of pass one, and the r^2 element of pass
// two with its phase applied as pass two applies it.
PairValues legacy_pair_values(const PreparedOrbit& row, const PreparedOrbit& column, const PairRequest& request) {
  PairValues v{};
  if (request.quadrupole) place(v, quadrupole_elements(row, column, request.radial_phase));
  if (request.angular_spin) place(v, angular_spin_elements(row, column, request.sx_only));
  if (request.r_squared)
    v[index_of(BatchOperator::r)] =
        r_squared_element({row.n_from_zero, row.l}, {column.n_from_zero, column.l}, request.radial_phase);
  return v;
}

// The exact values, correctly rounded, for the same blocks, flags and
// positions.
PairValues exact_pair_values(exact::ExactElements& exact, const PreparedOrbit& row, const PreparedOrbit& column,
                             const PairRequest& request) {
  PairValues v{};
  if (request.quadrupole) place(v, exact.quadrupole(row, column, request.radial_phase));
  if (request.angular_spin) place(v, exact.angular_spin(row, column, request.sx_only));
  if (request.r_squared) v[index_of(BatchOperator::r)] = exact.r_squared(row, column, request.radial_phase);
  return v;
}

}  // namespace

PairValues pair_values(ValueKind kind, const PreparedOrbit& row, const PreparedOrbit& column,
                       const PairRequest& request, exact::ExactElements* exact) {
  switch (kind) {
    case ValueKind::legacy:
      return legacy_pair_values(row, column, request);
    case ValueKind::exact:
      if (exact) return exact_pair_values(*exact, row, column, request);
      break;
  }
  throw std::logic_error("exact values without an object to compute them");
}

}  // namespace spme
