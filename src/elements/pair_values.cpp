#include "elements/pair_values.hpp"

#include <stdexcept>

#include "exact/exact_elements.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "pass_two/r_squared.hpp"

namespace spme {
namespace {

// The batch run's own arithmetic: the quadrupole block and the
// angular-momentum and spin block of pass one, and the r^2 element of pass
// two with its phase applied as pass two applies it.
PairValues legacy_pair_values(const PreparedOrbit& row, const PreparedOrbit& column, const PairRequest& request) {
  PairValues v{};
  const auto at = [&](ElementOperator op) -> double& { return v[index_of(op)]; };
  if (request.quadrupole) {
    const QuadrupoleElements q = quadrupole_elements(row, column, request.radial_phase);
    at(ElementOperator::y0) = q.y0;
    at(ElementOperator::y1) = q.y1;
    at(ElementOperator::y3) = q.y3;
    at(ElementOperator::y2) = q.y2;
    at(ElementOperator::y4) = q.y4;
  }
  if (request.angular_spin) {
    const AngularSpinElements a = angular_spin_elements(row, column, request.sx_only);
    at(ElementOperator::jx) = a.jx;
    at(ElementOperator::jy) = a.jy;
    at(ElementOperator::sx) = a.sx;
    at(ElementOperator::sy) = a.sy;
    at(ElementOperator::sz) = a.sz;
  }
  if (request.r_squared) {
    at(ElementOperator::r) =
        r_squared_element({row.n_from_zero, row.l}, {column.n_from_zero, column.l}, request.radial_phase);
  }
  return v;
}

// The exact values, correctly rounded, for the same blocks, flags and
// positions.
PairValues exact_pair_values(exact::ExactElements& exact, const PreparedOrbit& row, const PreparedOrbit& column,
                             const PairRequest& request) {
  PairValues v{};
  const auto at = [&](ElementOperator op) -> double& { return v[index_of(op)]; };
  if (request.quadrupole) {
    const QuadrupoleElements q = exact.quadrupole(row, column, request.radial_phase);
    at(ElementOperator::y0) = q.y0;
    at(ElementOperator::y1) = q.y1;
    at(ElementOperator::y3) = q.y3;
    at(ElementOperator::y2) = q.y2;
    at(ElementOperator::y4) = q.y4;
  }
  if (request.angular_spin) {
    const AngularSpinElements a = exact.angular_spin(row, column, request.sx_only);
    at(ElementOperator::jx) = a.jx;
    at(ElementOperator::jy) = a.jy;
    at(ElementOperator::sx) = a.sx;
    at(ElementOperator::sy) = a.sy;
    at(ElementOperator::sz) = a.sz;
  }
  if (request.r_squared) at(ElementOperator::r) = exact.r_squared(row, column, request.radial_phase);
  return v;
}

}  // namespace

PairValues pair_values(ValueKind kind, const PreparedOrbit& row, const PreparedOrbit& column,
                       const PairRequest& request, exact::ExactElements* exact) {
  switch (kind) {
    case ValueKind::legacy: return legacy_pair_values(row, column, request);
    case ValueKind::exact:
      if (exact) return exact_pair_values(*exact, row, column, request);
      break;
  }
  throw std::logic_error("exact values without an object to compute them");
}

}  // namespace spme
