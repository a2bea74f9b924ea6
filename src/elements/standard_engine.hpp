#pragma once
// The engine of the standard operators: their elements between the states
// of one basis in the m-scheme (every row and column: both triangles, since
// a component with mu != 0 is not symmetric), or their reduced elements
// between the orbitals of one basis in the j-scheme. The same steps as the
// batch run's engine: plan (an index of the basis, the selection rules of
// each operator), walk (blocks of rows on a team of threads, each with its
// own exact arithmetic) and hand-over (each block's elements to a sink in row order). Pairs a selection rule
// makes zero are never visited.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/orbit.hpp"
#include "core/standard_operator.hpp"
#include "elements/computed.hpp"
#include "elements/element_sink.hpp"
#include "elements/remembered_arithmetic.hpp"
#include "exact/rounding_counts.hpp"

namespace spme {

struct StandardRequest {
  Scheme scheme = Scheme::m;  // m or j
  std::vector<StandardOperator> operators;
  RadialPhase phase = RadialPhase::origin;
  Convention convention = Convention::edmonds;  // j-scheme only
  double length = 1.0;                          // the oscillator length B
  double threshold = 0.0;                       // smaller magnitudes are left out; zeros always
  int threads = 0;                              // 0: as many as the machine offers
  // m-scheme: only this component mu of each operator with components
  // (every component when empty).
  std::optional<int> component;
  exact::RoundingCounts* rounding = nullptr;
  std::function<void(long rows_done)> on_progress;
  // Asked after each block of rows whether to stop: once it answers true,
  // no block begins and compute_standard_elements throws Cancelled
  // (elements/row_progress.hpp).
  std::function<bool()> cancelled;
  // The threads' arithmetic to use and keep for the next call (a fresh one
  // for this call when none); its rounding counts are then left in it.
  RememberedArithmetic* remembered = nullptr;
};

// The elements of every component of every operator (or of `component`
// only), in the order asked for and mu increasing, each in row-major order with rows and columns from
// 1. In the j-scheme the basis holds one orbit per orbital (its mh is not
// read). Every orbit must be a physical state.
std::vector<ComputedOperator> compute_standard_elements(std::span<const Orbit> basis, const StandardRequest& request);

// The same elements handed to `sink` block of rows by block of rows, in
// row order, as they are found (elements/element_sink.hpp).
void stream_standard_elements(std::span<const Orbit> basis, const StandardRequest& request, ElementSink& sink);

// The outputs of stream_standard_elements, in its order, with the pairs
// the selection rules leave to compute, which bounds the number of elements
// from above. No element is computed.
std::vector<OutputCandidates> count_standard_candidates(std::span<const Orbit> basis, const StandardRequest& request);

// Whether the pair (row, column) can have a non-zero element of `op`
// (component `mu` in the m-scheme) by the selection rules alone; the walk
// visits no other pair. Orbits are physical; in the j-scheme mh is not read.
bool allowed_by_selection_rules(const StandardOperator& op, int mu, Scheme scheme, const Orbit& row,
                                const Orbit& column);

}  // namespace spme
