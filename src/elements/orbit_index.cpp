#include "elements/orbit_index.hpp"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace spme {

namespace {

std::uint64_t shell_key(int n, int l) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) << 32 | static_cast<std::uint32_t>(l);
}

int quanta(const Orbit& o) { return 2 * (o.n - 1) + o.l; }

}  // namespace

OrbitIndex::OrbitIndex(std::span<const Orbit> orbits, OppositeParity opposite_parity)
    : orbits_(orbits), shell_of_(orbits.size()) {
  std::unordered_map<std::uint64_t, int> shell_number;
  std::vector<Orbit> shell_orbit;  // an orbit of each shell: its n and l
  for (std::size_t k = 0; k < orbits.size(); ++k) {
    const Orbit& o = orbits[k];
    const auto [at, added] = shell_number.emplace(shell_key(o.n, o.l), static_cast<int>(own_.size()));
    if (added) {
      own_.emplace_back();
      shell_orbit.push_back(o);
    }
    shell_of_[k] = at->second;
    own_[static_cast<std::size_t>(at->second)].push_back(static_cast<int>(k));
  }
  near_.resize(own_.size());
  for (std::size_t s = 0; s < own_.size(); ++s) {
    const Orbit& o = shell_orbit[s];
    std::vector<int>& near = near_[s];
    // Opposite parities vanishing, l' takes l - 2, l and l + 2 only.
    const int l_step = opposite_parity == OppositeParity::vanishes ? 2 : 1;
    for (int l = o.l - 2; l <= o.l + 2; l += l_step) {
      if (l < 0) continue;
      for (int n_quanta = std::max(l, quanta(o) - 2); n_quanta <= quanta(o) + 2; ++n_quanta) {
        if ((n_quanta - l) % 2 != 0) continue;
        const auto found = shell_number.find(shell_key((n_quanta - l) / 2 + 1, l));
        if (found == shell_number.end()) continue;
        // Each shell's positions are in order: merged in as they come
        // (a shell of a set in the usual order follows the one before,
        // and the merge does nothing).
        const std::vector<int>& positions = own_[static_cast<std::size_t>(found->second)];
        const auto middle = static_cast<std::ptrdiff_t>(near.size());
        near.insert(near.end(), positions.begin(), positions.end());
        std::inplace_merge(near.begin(), near.begin() + middle, near.end());
      }
    }
  }
}

void OrbitIndex::candidates(int row, std::uint8_t wanted, std::vector<Candidate>& out) const {
  out.clear();
  for_each_candidate(row, wanted, [&](const Candidate& c) { out.push_back(c); });
}

}  // namespace spme
