#include "pass_one/angular_spin.hpp"

#include <cmath>
#include <cstdint>

#include "algebra/cleb.hpp"
#include "support/remembered.hpp"

namespace spme {

namespace {

// The elements of two orbits of one shell (same n and l).
AngularSpinElements shell_elements(const PreparedOrbit& row, const PreparedOrbit& column, bool sx_only) {
  AngularSpinElements e;
  const int l = row.l;
  const double ld = row.l_double;

  // Jx and Jy within one j: the raising step from the column's m to the
  // row's, and the m = 1/2 diagonal. A shell listed with m increasing puts
  // the raising step above the diagonal, where nothing is stored.
  if (row.jh == column.jh) {
    const double j = row.j;
    if (column.mh == row.mh + 1) {
      const double a = column.m + j;
      const double b = 1.0 + (j - column.m);
      e.jx = std::sqrt(b * a) / 2.0;
      e.jy = -(parity_sign(static_cast<long long>(l) - column.mh) * e.jx);
    } else if (row.mh == column.mh && row.mh == 1) {
      e.jx = -(parity_sign(row.jh) * (static_cast<double>(row.jh) * 0.5));
      e.jy = -(parity_sign(static_cast<long long>(l) - row.mh) * e.jx);
    }
  }

  // Spin sums: the spin 1/2 coupled first, the orbit l second.
  double s1 = 0.0;  // spin lowering
  double s2 = 0.0;  // spin raising
  double s3 = 0.0;  // m = -1/2 of the column to m = +1/2 of the row
  if (row.mh == column.mh - 1) {
    s1 = cleb(0.5, 0.5, ld, column.m - 0.5, column.j, column.m) *
         cleb(0.5, -0.5, ld, column.m - 0.5, row.j, column.m - 1.0);
  }
  if (row.mh == column.mh + 1) {
    s2 = cleb(0.5, -0.5, ld, column.m + 0.5, column.j, column.m) *
         cleb(0.5, 0.5, ld, column.m + 0.5, row.j, column.m + 1.0);
  }
  if (row.mh == 1 && column.mh == 1) {
    s3 = cleb(0.5, -0.5, ld, 0.0, column.j, -0.5) * cleb(0.5, 0.5, ld, 0.0, row.j, 0.5);
  }
  e.sx = ((s1 + s2) - parity_sign(column.jh) * s3) / 2.0;
  if (sx_only) return e;

  e.sy = (parity_sign(static_cast<long long>(l) + column.jh - column.mh) * s3 +
          (s1 - s2) * parity_sign(static_cast<long long>(l) - row.mh)) /
         2.0;

  const double same_m = row.mh == column.mh ? 1.0 : 0.0;
  const double t = cleb(0.5, 0.5, ld, row.m - 0.5, row.j, row.m) * cleb(0.5, 0.5, ld, row.m - 0.5, column.j, row.m) -
                   cleb(0.5, -0.5, ld, row.m + 0.5, row.j, row.m) * cleb(0.5, -0.5, ld, row.m + 0.5, column.j, row.m);
  e.sz = (parity_sign(static_cast<long long>(l) - column.mh) * (same_m * t)) / 2.0;
  return e;
}

thread_local Remembered<std::uint64_t, AngularSpinElements, 11> remembered_shell_elements;

// Computes and remembers the elements the table does not hold, out of line;
// once the table is full (only bases far larger than a deck's fill it) they
// go to a growing map.
[[gnu::noinline]] AngularSpinElements remember_shell_elements(const PreparedOrbit& row, const PreparedOrbit& column,
                                                              bool sx_only, std::uint64_t key, std::uint64_t hash) {
  if (!remembered_shell_elements.full())
    return remembered_shell_elements.insert(key, hash, shell_elements(row, column, sx_only));
  struct Tag;
  using Beyond = RememberedBeyond<Tag, std::uint64_t, AngularSpinElements>;
  if (const AngularSpinElements* known = Beyond::find(key, hash)) return *known;
  return Beyond::store(key, hash, shell_elements(row, column, sx_only));
}

}  // namespace

AngularSpinElements angular_spin_elements(const PreparedOrbit& row, const PreparedOrbit& column, bool sx_only) {
  if (!same_shell(row, column)) return {};
  if (cleb_table_per_call || !row.deck_sized || !column.deck_sized) {
    return shell_elements(row, column, sx_only);
  }
  // Within a shell the elements depend on l, jh and mh of the two orbits
  // only (and on the spin-extent flag): the same-shell pairs of the maximal
  // deck ask for them 2,300 times, for some 600 different ones, each of
  // which costs four to six calls of cleb.
  const auto bits = [](int x) { return static_cast<std::uint64_t>(x + 9); };  // 0 to 108
  const std::uint64_t key = std::uint64_t{sx_only} << 35 | bits(row.l) << 28 | bits(row.jh) << 21 | bits(row.mh) << 14 |
                            bits(column.jh) << 7 | bits(column.mh);
  const std::uint64_t hash = mix_hash(0, key);
  if (const AngularSpinElements* known = remembered_shell_elements.find(key, hash)) return *known;
  return remember_shell_elements(row, column, sx_only, key, hash);
}

}  // namespace spme
