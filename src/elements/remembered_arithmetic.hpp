#pragma once
// The exact arithmetic of an engine's threads, and the threads themselves,
// kept from one pass over a set to the next and from one set to the next:
// what the objects remember (radial integrals, couplings, reduced elements)
// is worked out once for a whole command rather than once per pass, where a
// writer asks for its operators in several passes, and the threads are
// started once. Values never depend on what is remembered.

#include <memory>
#include <span>
#include <vector>

#include "elements/orbit_index.hpp"
#include "exact/exact_elements.hpp"
#include "exact/standard_elements.hpp"
#include "support/loop_team.hpp"

namespace spme {

class RememberedArithmetic {
 public:
  // One object per thread for `threads` threads (sharing their factors
  // when more than one), the same objects as the call before when it asked
  // for as many.
  std::vector<exact::ExactElements>& batch(int threads) {
    if (static_cast<int>(batch_.size()) != threads) {
      batch_.clear();
      const auto shared = threads > 1 ? exact::ExactElements::shared_factors() : nullptr;
      for (int k = 0; k < threads; ++k) batch_.emplace_back(exact::RoundingPaths::fast_then_slow, shared);
    }
    return batch_;
  }
  // The index of a set's orbits, built once for every pass over the same
  // set (the same orbits in the same place, under the same parity rule).
  std::shared_ptr<const OrbitIndex> index(std::span<const Orbit> orbits, OppositeParity opposite_parity) {
    if (!index_ || index_orbits_.data() != orbits.data() || index_orbits_.size() != orbits.size() ||
        index_parity_ != opposite_parity) {
      index_ = std::make_shared<const OrbitIndex>(orbits, opposite_parity);
      index_orbits_ = orbits;
      index_parity_ = opposite_parity;
    }
    return index_;
  }
  // The threads of the walks: `threads` of them, started at the first walk
  // that asks for as many and kept for the walks after it.
  LoopTeam& team(int threads) {
    if (!team_ || team_threads_ != threads) {
      team_.reset();  // its threads end before others start
      team_ = std::make_unique<LoopTeam>(threads);
      team_threads_ = threads;
    }
    return *team_;
  }
  std::vector<exact::StandardElements>& standard(int threads) {
    if (static_cast<int>(standard_.size()) != threads)
      standard_ = std::vector<exact::StandardElements>(static_cast<std::size_t>(threads));
    return standard_;
  }

 private:
  std::vector<exact::ExactElements> batch_;
  std::vector<exact::StandardElements> standard_;
  std::shared_ptr<const OrbitIndex> index_;
  std::span<const Orbit> index_orbits_;
  OppositeParity index_parity_ = OppositeParity::computed;
  std::unique_ptr<LoopTeam> team_;
  int team_threads_ = 0;
};

}  // namespace spme
