#pragma once
// The orbits of a set by shell, to find for one row the columns whose
// elements a selection rule does not make zero. Only for sets of physical
// orbits (see selection_rules_hold): the rules below are exact there and
// nowhere else.

#include <cstdint>
#include <span>
#include <vector>

#include "core/operators.hpp"
#include "core/orbit.hpp"

namespace spme {

// Which blocks a pair needs, as bits of Block.
inline constexpr std::uint8_t candidate_quadrupole = 1u << static_cast<unsigned>(Block::quadrupole);
inline constexpr std::uint8_t candidate_angular_spin = 1u << static_cast<unsigned>(Block::angular_spin);
inline constexpr std::uint8_t candidate_r_squared = 1u << static_cast<unsigned>(Block::r_squared);

struct Candidate {
  int column = 0;           // position in the set, from 0
  std::uint8_t blocks = 0;  // bits of the blocks it needs
  int shell = -1;           // the column's shell (n, l), numbered by the index; -1 when not known
};

// Whether the elements of Y* and R vanish between orbits of opposite
// parity. Exactly, they do: the angular integral of Y2 between l and l' is
// zero unless l + l' is even, and R is the radial factor of those same
// elements, zero with them. The batch run's arithmetic works out the radial
// integral of any two shells within the radial rule, and lists what it gives.
enum class OppositeParity { computed, vanishes };

class OrbitIndex {
 public:
  explicit OrbitIndex(std::span<const Orbit> orbits, OppositeParity opposite_parity = OppositeParity::computed);

  // The columns 0..row of `row` (from 0) that may have a non-zero element
  // of a block in `wanted` (bits of Block), in increasing order, each
  // with the blocks it needs. Replaces the contents of `out`.
  //   Y*: |l - l'| <= 2 and |N - N'| <= 2 (N = 2(n - 1) + l: radelm is
  //       zero beyond), |jh - jh'| <= 2 (no coupling of the two j to rank 2
  //       beyond), and m - m' or m + m' within -2..2 (no component mu = 0,
  //       1, 2 couples them otherwise);
  //   J*, S*: the same n and l, and |mh - mh'| <= 1;
  //   R: |l - l'| <= 2 and |N - N'| <= 2;
  //   Y*, R: with OppositeParity::vanishes, l + l' even.
  void candidates(int row, std::uint8_t wanted, std::vector<Candidate>& out) const;
  // The same candidates handed to visit(candidate) one by one, in the same
  // order, without a list.
  template <class Visit>
  void for_each_candidate(int row, std::uint8_t wanted, Visit&& visit) const;

  // The columns of every shell within the radial rule of `row`'s shell, in
  // increasing order (those beyond `row` included: a walk over the lower
  // triangle stops at the first of them); the r^2 candidates of the row
  // are its prefix up to `row`.
  std::span<const int> near_columns(int row) const {
    return near_[static_cast<std::size_t>(shell_of_[static_cast<std::size_t>(row)])];
  }
  // The shell (n, l) of the orbit at `position`, numbered by the index.
  int shell_of(int position) const { return shell_of_[static_cast<std::size_t>(position)]; }

 private:
  std::span<const Orbit> orbits_;
  // The shell (n, l) of each orbit, numbered from 0 in order of first
  // appearance.
  std::vector<int> shell_of_;
  // Per shell: the positions of its own orbits, and those of every shell
  // within the radial rule (|l - l'| <= 2, |N - N'| <= 2, itself among
  // them, and l + l' even where opposite parities vanish), each in
  // increasing order. A row's candidates are a prefix of
  // these lists, so the rows of a shell share them and nothing is sorted
  // per row. A shell is near at most 13 shells, so the lists together hold
  // at most 14 times the orbits.
  std::vector<std::vector<int>> own_;
  std::vector<std::vector<int>> near_;

  // Whether a rank-2 coupling joins the two states: |jh - jh'| <= 2, and
  // m - m' or m + m' within -2..2 (mh' in mh - 2..mh + 2, or mh + mh' in
  // -1..3 as m + m' = mh + mh' - 1).
  static bool quadrupole_couples(const Orbit& a, const Orbit& b) {
    if (a.jh - b.jh > 2 || b.jh - a.jh > 2) return false;
    const int sum = a.mh + b.mh;
    return (a.mh - b.mh <= 2 && b.mh - a.mh <= 2) || (sum >= -1 && sum <= 3);
  }
};

template <class Visit>
void OrbitIndex::for_each_candidate(int row, std::uint8_t wanted, Visit&& visit) const {
  const Orbit& o = orbits_[static_cast<std::size_t>(row)];
  const int shell = shell_of_[static_cast<std::size_t>(row)];
  const bool angular_spin = (wanted & candidate_angular_spin) != 0;
  const auto close_projections = [&](const Orbit& c) { return c.mh - o.mh <= 1 && o.mh - c.mh <= 1; };
  if (!(wanted & (candidate_quadrupole | candidate_r_squared))) {
    // The same shell only.
    if (!angular_spin) return;
    for (const int column : own_[static_cast<std::size_t>(shell)]) {
      if (column > row) break;
      if (close_projections(orbits_[static_cast<std::size_t>(column)]))
        visit(Candidate{column, candidate_angular_spin, shell});
    }
    return;
  }
  const std::uint8_t radial = wanted & candidate_r_squared;
  const bool quadrupole = (wanted & candidate_quadrupole) != 0;
  for (const int column : near_[static_cast<std::size_t>(shell)]) {
    if (column > row) break;
    const Orbit& c = orbits_[static_cast<std::size_t>(column)];
    const int column_shell = shell_of_[static_cast<std::size_t>(column)];
    std::uint8_t blocks = radial;
    if (quadrupole && quadrupole_couples(o, c)) blocks |= candidate_quadrupole;
    if (angular_spin && column_shell == shell && close_projections(c)) blocks |= candidate_angular_spin;
    if (blocks != 0) visit(Candidate{column, blocks, column_shell});
  }
}

}  // namespace spme
