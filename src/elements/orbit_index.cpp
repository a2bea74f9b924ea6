#include "elements/orbit_index.hpp"

#include <algorithm>

namespace spme {

namespace {

// Appends the positions of `positions` up to `row` with the blocks `blocks`.
void take(std::span<const int> positions, int row, std::uint8_t blocks, std::vector<Candidate>& out) {
  for (const int column : positions) {
    if (column > row) break;
    out.push_back({column, blocks});
  }
}

}  // namespace

std::uint64_t OrbitIndex::shell_key(int n, int l) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) << 32 | static_cast<std::uint32_t>(l);
}

std::uint64_t OrbitIndex::state_key(int n, int l, int jh, int mh) {
  // Physical orbits of any size a computation can hold: 16 bits each,
  // mh shifted to be positive.
  const auto bits = [](int x) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(x)); };
  return bits(n) << 48 | bits(l) << 32 | bits(jh) << 16 | bits(mh + 0x8000);
}

OrbitIndex::OrbitIndex(std::span<const Orbit> orbits) : orbits_(orbits) {
  for (int k = 0; k < static_cast<int>(orbits.size()); ++k) {
    const Orbit& o = orbits[static_cast<std::size_t>(k)];
    shells_[shell_key(o.n, o.l)].push_back(k);
    states_[state_key(o.n, o.l, o.jh, o.mh)].push_back(k);
  }
}

std::span<const int> OrbitIndex::shell(int n, int l) const {
  const auto found = shells_.find(shell_key(n, l));
  return found == shells_.end() ? std::span<const int>{} : std::span<const int>{found->second};
}

std::span<const int> OrbitIndex::state(int n, int l, int jh, int mh) const {
  const auto found = states_.find(state_key(n, l, jh, mh));
  return found == states_.end() ? std::span<const int>{} : std::span<const int>{found->second};
}

void OrbitIndex::candidates(int row, std::uint8_t wanted, std::vector<Candidate>& out) const {
  out.clear();
  const Orbit& o = orbits_[static_cast<std::size_t>(row)];
  const int quanta = 2 * (o.n - 1) + o.l;

  if (wanted & (candidate_quadrupole | candidate_r_squared)) {
    for (int l = std::max(0, o.l - 2); l <= o.l + 2; ++l) {
      for (int n_quanta = std::max(l, quanta - 2); n_quanta <= quanta + 2; ++n_quanta) {
        if ((n_quanta - l) % 2 != 0) continue;
        const int n = (n_quanta - l) / 2 + 1;
        if (wanted & candidate_r_squared) take(shell(n, l), row, candidate_r_squared, out);
        if (!(wanted & candidate_quadrupole)) continue;
        for (int jh = std::max({1, l, o.jh - 2}); jh <= std::min(l + 1, o.jh + 2); ++jh) {
          // m' with m - m' in -2..2 (mh' in mh - 2..mh + 2) or m + m' in
          // -2..2 (mh' in -1 - mh..3 - mh), and |m'| <= j'.
          const int low = std::max(1 - jh, std::min(o.mh - 2, -1 - o.mh));
          const int high = std::min(jh, std::max(o.mh + 2, 3 - o.mh));
          for (int mh = low; mh <= high; ++mh) {
            const bool difference = mh >= o.mh - 2 && mh <= o.mh + 2;
            const bool sum = mh >= -1 - o.mh && mh <= 3 - o.mh;
            if (difference || sum) take(state(n, l, jh, mh), row, candidate_quadrupole, out);
          }
        }
      }
    }
  }
  if (wanted & candidate_angular_spin) {
    for (int jh = std::max(1, o.l); jh <= o.l + 1; ++jh)
      for (int mh = o.mh - 1; mh <= o.mh + 1; ++mh) take(state(o.n, o.l, jh, mh), row, candidate_angular_spin, out);
  }

  // One entry per column, in increasing order, with the union of its blocks.
  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.column < b.column; });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (kept > 0 && out[kept - 1].column == out[k].column) {
      out[kept - 1].blocks |= out[k].blocks;
    } else {
      out[kept++] = out[k];
    }
  }
  out.resize(kept);
}

}  // namespace spme
