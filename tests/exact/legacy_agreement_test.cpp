// The exact elements against the batch run's arithmetic: over every pair of
// a shell-model basis the two agree to the accuracy of the legacy routines
// wherever the legacy formula is the same operator (orbital momenta of the
// same parity), which checks states, signs, combinations and phases; the
// quadrupole and r^2 elements between opposite parities are exact zeros.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "algebra/radelm.hpp"
#include "exact/exact_elements.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "pass_two/r2mat.hpp"

namespace spme::exact {
namespace {

// All orbits with 2(n - 1) + l <= quanta, every j and every m (both signs).
std::vector<Orbit> basis(int quanta) {
  std::vector<Orbit> orbits;
  for (int n = 1; 2 * (n - 1) <= quanta; ++n) {
    for (int l = 0; 2 * (n - 1) + l <= quanta; ++l) {
      for (int jh = std::max(l, 1); jh <= l + 1; ++jh) {
        for (int mh = jh; mh >= 1 - jh; --mh) orbits.push_back({n, l, jh, mh});
      }
    }
  }
  return orbits;
}

// Legacy within a relative 1e-9 of exact (the truncated pi of the
// quadrupole block alone is 5.7e-10), or both zero.
void expect_close(double exact, double legacy, const char* what, const Orbit& a, const Orbit& b) {
  const double tolerance = 1e-9 * std::abs(exact) + 1e-14;
  EXPECT_NEAR(legacy, exact, tolerance) << what << " row " << a.n << ' ' << a.l << ' ' << a.jh << ' ' << a.mh
                                        << " column " << b.n << ' ' << b.l << ' ' << b.jh << ' ' << b.mh;
}

TEST(ExactAgainstLegacy, EveryOperatorOverAllPairsOfThreeShells) {
  const std::vector<Orbit> orbits = basis(4);
  for (bool phase : {false, true}) {
    ExactElements exact;
    for (std::size_t i = 0; i < orbits.size(); ++i) {
      for (std::size_t k = 0; k <= i; ++k) {
        const Orbit& row = orbits[i];
        const Orbit& column = orbits[k];
        const PreparedOrbit pr = prepare(row);
        const PreparedOrbit pc = prepare(column);
        const QuadrupoleElements q = exact.quadrupole(row, column, phase);
        const QuadrupoleElements lq = quadrupole_elements(pr, pc, phase);
        const double r = exact.r_squared(row, column, phase);
        double lr = radelm(2, row.n - 1, row.l, column.n - 1, column.l);
        if (phase && (row.n + column.n) % 2 != 0) lr = -lr;
        if ((row.l + column.l) % 2 == 0) {
          expect_close(q.y0, lq.y0, "Y0", row, column);
          expect_close(q.y1, lq.y1, "Y1", row, column);
          expect_close(q.y2, lq.y2, "Y2", row, column);
          expect_close(q.y3, lq.y3, "Y3", row, column);
          expect_close(q.y4, lq.y4, "Y4", row, column);
          expect_close(r, lr, "R", row, column);
        } else {
          for (double v : {q.y0, q.y1, q.y2, q.y3, q.y4, r}) {
            EXPECT_EQ(v, 0.0);
            EXPECT_FALSE(std::signbit(v));
          }
        }
        for (bool sx_only : {false, true}) {
          const AngularSpinElements s = exact.angular_spin(row, column, sx_only);
          const AngularSpinElements ls = angular_spin_elements(pr, pc, sx_only);
          expect_close(s.jx, ls.jx, "JX", row, column);
          expect_close(s.jy, ls.jy, "JY", row, column);
          expect_close(s.sx, ls.sx, "SX", row, column);
          expect_close(s.sy, ls.sy, "SY", row, column);
          expect_close(s.sz, ls.sz, "SZ", row, column);
        }
      }
    }
    EXPECT_EQ(exact.counts().slow, 0u);
    EXPECT_GT(exact.counts().fast, 0u);
  }
}

}  // namespace
}  // namespace spme::exact
