#include "pass_one/quadrupole.hpp"

#include <cmath>

#include "algebra/cleb.hpp"
#include "algebra/radelm.hpp"

namespace spme {
namespace {

// The quadrupole normalisation was fixed with this truncated value of pi;
// the listings depend on it to the last digit.
constexpr double pi = 3.14159265;

}  // namespace

QuadrupoleElements quadrupole_elements(const PreparedOrbit& row, const PreparedOrbit& column,
                                       bool radial_phase) {
  const double s = -parity_sign(column.mh);
  const double t = parity_sign(column.l);

  // Reduced matrix element: geometric factor, the coupling of the two j to
  // rank 2 with projections +1/2 and -1/2, and the radial integral of r^2.
  const double p = static_cast<double>(row.jh * column.jh);
  const double g = std::sqrt((p / 20.0) / pi);
  const double c0 = cleb(row.j, 0.5, column.j, -0.5, 2.0, 0.0);
  const double r = radelm(2, row.n_from_zero, row.l, column.n_from_zero, column.l);
  double f = r * (c0 * g);
  if (radial_phase) f = f * parity_sign(static_cast<long long>(row.n_from_zero) + column.n_from_zero);

  // The four couplings of +-m(row) with +-m(column) to the component mu.
  const double sign_ij = parity_sign(static_cast<long long>(row.jh) + column.jh);
  const double sign_i = parity_sign(row.jh);
  const double sign_j = parity_sign(column.jh);
  double first[3];
  double second[3];
  for (int component = 0; component < 3; ++component) {
    const double mu = component;
    const double a = cleb(row.j, row.m, column.j, -column.m, 2.0, mu);
    const double b = -(sign_ij * cleb(row.j, -row.m, column.j, column.m, 2.0, mu));
    const double c = -(sign_i * cleb(row.j, -row.m, column.j, -column.m, 2.0, mu));
    const double d = sign_j * cleb(row.j, row.m, column.j, column.m, 2.0, mu);
    first[component] = ((((a + b) + c) + d) * s) * f;
    second[component] = ((((b - a) - c) + d) * t) * f;
  }
  return {.y0 = first[0], .y1 = first[1], .y2 = first[2], .y3 = second[1], .y4 = second[2]};
}

}  // namespace spme
