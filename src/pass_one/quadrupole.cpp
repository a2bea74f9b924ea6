#include "pass_one/quadrupole.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "algebra/cleb.hpp"
#include "algebra/radelm.hpp"
#include "support/remembered.hpp"

namespace spme {
namespace {

// The quadrupole normalisation was fixed with this truncated value of pi;
// the listings depend on it to the last digit.
constexpr double pi = 3.14159265;

// What a pair's elements take from j and m of its two orbits: the reduced
// coupling C0 and, for mu = 0, 1, 2, the two combinations A + B + C + D and
// B - A - C + D of the four couplings of +-m(row) with +-m(column).
struct AngularPart {
  double c0 = 0.0;
  std::array<double, 3> first{};
  std::array<double, 3> second{};
};

// `rule_shortcut`: leave out the couplings whose projections do not add up
// to mu. Each is +0.0 by the first selection rule of cleb, and no argument
// of a deck orbit is refused before that rule, so leaving it out changes no
// bit; of the twelve at most three pass the rule.
AngularPart angular_part(const PreparedOrbit& row, const PreparedOrbit& column, bool rule_shortcut) {
  AngularPart part;
  part.c0 = cleb(row.j, 0.5, column.j, -0.5, 2.0, 0.0);

  const int two_m_row = 2 * row.mh - 1;  // 2 m(row), exactly as cleb doubles it
  const int two_m_column = 2 * column.mh - 1;
  const double sign_ij = parity_sign(static_cast<long long>(row.jh) + column.jh);
  const double sign_i = parity_sign(row.jh);
  const double sign_j = parity_sign(column.jh);
  for (int component = 0; component < 3; ++component) {
    const double mu = component;
    // cleb(j(row), m1, j(column), m2, 2, mu), where 2 m1 = two_m1 and
    // 2 m2 = two_m2.
    const auto coupling = [&](double m1, int two_m1, double m2, int two_m2) {
      if (rule_shortcut && two_m1 + two_m2 != 2 * component) return 0.0;
      return cleb(row.j, m1, column.j, m2, 2.0, mu);
    };
    const double a = coupling(row.m, two_m_row, -column.m, -two_m_column);
    const double b = -(sign_ij * coupling(-row.m, -two_m_row, column.m, two_m_column));
    const double c = -(sign_i * coupling(-row.m, -two_m_row, -column.m, -two_m_column));
    const double d = sign_j * coupling(row.m, two_m_row, column.m, two_m_column);
    part.first[static_cast<std::size_t>(component)] = ((a + b) + c) + d;
    part.second[static_cast<std::size_t>(component)] = ((b - a) - c) + d;
  }
  return part;
}

// The angular part of a pair of deck orbits, remembered in this thread by
// jh and mh of the two orbits. A set of 99 orbits has few different
// (jh, mh): the pairs of the maximal deck with a radial element need 10,000
// angular parts but only some 750 different ones, each of which costs 13
// calls of cleb or of its selection test.
thread_local Remembered<std::uint32_t, AngularPart, 11> remembered_angular_parts;

// Computes and remembers an angular part the table does not hold, out of
// line; once the table is full (only bases far larger than a deck's fill
// it) the parts go to a growing map.
[[gnu::noinline]] const AngularPart& remember_angular_part(const PreparedOrbit& row, const PreparedOrbit& column,
                                                           std::uint32_t key, std::uint64_t hash) {
  if (!remembered_angular_parts.full())
    return remembered_angular_parts.insert(key, hash, angular_part(row, column, true));
  struct Tag;
  using Beyond = RememberedBeyond<Tag, std::uint32_t, AngularPart>;
  if (const AngularPart* known = Beyond::find(key, hash)) return *known;
  return Beyond::store(key, hash, angular_part(row, column, true));
}

const AngularPart& remembered_angular_part(const PreparedOrbit& row, const PreparedOrbit& column) {
  // Seven bits for each of jh + 9 and mh + 9, 0 to 108.
  const auto bits = [](int x) { return static_cast<std::uint32_t>(x + 9); };
  const std::uint32_t key = bits(row.jh) << 21 | bits(row.mh) << 14 | bits(column.jh) << 7 | bits(column.mh);
  const std::uint64_t hash = mix_hash(0, key);
  if (const AngularPart* known = remembered_angular_parts.find(key, hash)) return *known;
  return remember_angular_part(row, column, key, hash);
}

}  // namespace

QuadrupoleElements quadrupole_elements(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase) {
  // Shortcuts for orbits as a deck gives them (quadrupole_test checks their
  // ground over that range); they change no bit of a listing. (The
  // benchmarks' baseline takes none.)
  const bool shortcuts = !cleb_table_per_call && row.deck_sized && column.deck_sized;

  // Reduced matrix element: geometric factor, the coupling of the two j to
  // rank 2 with projections +1/2 and -1/2, and the radial integral of r^2.
  // The radial integral comes first: only it can write a message (of gam),
  // so the order makes no difference.
  const double r = radelm(2, row.n_from_zero, row.l, column.n_from_zero, column.l);

  // Each element below is ((sum * sign) * F), F = R (C0 G), where C0 and
  // the sums of four couplings to rank 2 are finite for every deck orbit,
  // and G is finite unless jh(row) jh(column) < 0. When F is therefore a
  // zero, every element is a zero, of some sign, and no zero is ever
  // listed: the rest is skipped. R is zero for about half the pairs of the
  // maximal deck (l or the oscillator quanta differ by more than 2). A NaN
  // or infinite F takes the long way, so its elements stay NaN.
  if (shortcuts && r == 0.0 && row.jh * column.jh >= 0) return {};
  const double p = static_cast<double>(row.jh * column.jh);
  const double g = std::sqrt((p / 20.0) / pi);
  const AngularPart& part = shortcuts ? remembered_angular_part(row, column) : angular_part(row, column, false);
  double f = r * (part.c0 * g);
  if (radial_phase) f = f * parity_sign(static_cast<long long>(row.n_from_zero) + column.n_from_zero);
  if (shortcuts && f == 0.0) return {};

  const double s = -parity_sign(column.mh);
  const double t = parity_sign(column.l);
  double first[3];
  double second[3];
  for (std::size_t component = 0; component < 3; ++component) {
    first[component] = (part.first[component] * s) * f;
    second[component] = (part.second[component] * t) * f;
  }
  return {.y0 = first[0], .y1 = first[1], .y2 = first[2], .y3 = second[1], .y4 = second[2]};
}

}  // namespace spme
