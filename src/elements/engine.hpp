#pragma once
// The element engine: the elements of the batch run's eleven operators
// between the orbits of one set of any size, with the values, flags and
// order of the batch run. Pairs that a selection rule makes zero are never
// computed: the columns of each row come from an index of the set's orbits,
// so the cost grows with the number of elements, not with the square of
// the set.
//
// It works in three steps: plan (the prepared orbits, the index, which
// blocks each operator needs, the blocks of rows and the threads), walk
// (the pair loop over blocks of rows, on a team of threads, each with its
// own arithmetic) and hand-over (each block's elements to a sink in row
// order, whatever thread computed them: row-major order per operator).

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "elements/computed.hpp"
#include "elements/element_sink.hpp"
#include "elements/remembered_arithmetic.hpp"
#include "exact/rounding_counts.hpp"

namespace spme {

struct ElementRequest {
  ValueKind values = ValueKind::legacy;
  BatchOperatorSet operators = all_batch_operators();
  // Per operator: an element is kept when it is not zero and its magnitude
  // is not below the threshold (a NaN is always kept, as in the listings).
  std::array<double, batch_operator_count> thresholds{};
  bool radial_phase = false;  // Y* and R carry (-1)^(n_row + n_column)
  bool sx_only = false;       // the spin-extent flag: SY and SZ are left out
  int threads = 0;            // 0: as many as the machine offers
  // Exact values: how their roundings were decided, added to when given.
  exact::RoundingCounts* rounding = nullptr;
  // Called now and then with the number of rows done so far (from any
  // thread, never two calls at once).
  std::function<void(long rows_done)> on_progress;
  // Asked after each block of rows (from any thread, never two calls at
  // once) whether to stop: once it answers true, no block begins and
  // compute_elements throws Cancelled (elements/row_progress.hpp).
  std::function<bool()> cancelled;
  // Exact values: the threads' arithmetic to use and keep for the next
  // call (a fresh one for this call when none); its rounding counts are
  // then left in it.
  RememberedArithmetic* remembered = nullptr;
};

// The batch run's thresholds for every operator.
std::array<double, batch_operator_count> batch_thresholds();

// How the pairs are visited: by the selection rules (the engine), or every
// pair of the lower triangle (the batch run's loop, the reference the
// engine is checked against).
enum class PairWalk { selection_rules, every_pair };

// Whether skipping by the selection rules is exact for the set: every orbit
// is a physical state (n >= 1, l >= 0, jh = l or l + 1, |m| <= j) within
// the range where the legacy values are finite. A set with any other orbit
// is walked pair by pair, like the batch run, so that the NaN such orbits
// give are kept.
bool selection_rules_hold(std::span<const Orbit> orbits);

// The elements of the wanted operators, in operator order (SY and SZ left
// out when sx_only), each in the row-major order of the lower triangle.
// The values do not depend on the number of threads.
std::vector<ComputedOperator> compute_elements(std::span<const Orbit> orbits, const ElementRequest& request,
                                               PairWalk walk = PairWalk::selection_rules);

// The same elements handed to `sink` block of rows by block of rows, in
// row order, as they are found (elements/element_sink.hpp).
void stream_elements(std::span<const Orbit> orbits, const ElementRequest& request, ElementSink& sink,
                     PairWalk walk = PairWalk::selection_rules);

// The outputs of stream_elements, in its order, with the pairs the
// selection rules leave to compute (every pair of the lower triangle where they do
// not hold), which bounds the number of elements from above. Cheap beside
// the computation: no element is computed.
std::vector<OutputCandidates> count_candidates(std::span<const Orbit> orbits, const ElementRequest& request);

}  // namespace spme
