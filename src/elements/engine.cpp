#include "elements/engine.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "elements/legacy_limits.hpp"
#include "elements/orbit_index.hpp"
#include "elements/pair_values.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace spme {
namespace {

// Rows handed to a thread at a time: enough to make the hand-over cheap,
// few enough to keep two threads busy to the end on small sets.
constexpr int rows_per_block = 16;
// Sets smaller than this run on one thread: their work is less than what
// waking a second thread may cost on a loaded machine.
constexpr int rows_for_threads = 1024;

using OperatorLists = std::array<std::vector<Entry>, batch_operator_count>;

// What a walk needs to know of the request, worked out once.
struct Plan {
  BatchOperatorSet listed;  // the wanted operators the set lists
  std::uint8_t blocks = 0;
  PairRequest pair;
  std::array<double, batch_operator_count> thresholds{};
};

bool is_kept(double x, double threshold) {
  // A zero is never kept, also under a threshold of 0; a NaN always is.
  return x != 0.0 && !(std::fabs(x) < threshold);
}

Plan make_plan(const ElementRequest& request) {
  Plan plan;
  plan.listed = request.operators;
  if (request.sx_only) {
    plan.listed.reset(index_of(BatchOperator::sy));
    plan.listed.reset(index_of(BatchOperator::sz));
  }
  for (std::size_t k = 0; k < batch_operator_count; ++k) {
    if (!plan.listed.test(k)) continue;
    const auto op = static_cast<BatchOperator>(k);
    if (block_of(op) == Block::quadrupole)
      plan.blocks |= candidate_quadrupole;
    else if (block_of(op) == Block::angular_spin)
      plan.blocks |= candidate_angular_spin;
    else
      plan.blocks |= candidate_r_squared;
  }
  plan.pair.radial_phase = request.radial_phase;
  plan.pair.sx_only = request.sx_only;
  plan.thresholds = request.thresholds;
  return plan;
}

// Keeps the elements of the pair (row, column), both from 1, of the blocks
// `blocks` that were computed.
void keep(const Plan& plan, std::uint8_t blocks, int row, int column, const PairValues& values, OperatorLists& lists) {
  for (std::size_t k = 0; k < batch_operator_count; ++k) {
    if (!plan.listed.test(k)) continue;
    const auto op = static_cast<BatchOperator>(k);
    const std::uint8_t block = block_of(op) == Block::quadrupole     ? candidate_quadrupole
                               : block_of(op) == Block::angular_spin ? candidate_angular_spin
                                                                     : candidate_r_squared;
    if (!(blocks & block)) continue;
    if (is_kept(values[k], plan.thresholds[k])) lists[k].push_back({row, column, values[k]});
  }
}

PairRequest request_for(const Plan& plan, std::uint8_t blocks) {
  PairRequest pair = plan.pair;
  pair.quadrupole = blocks & candidate_quadrupole;
  pair.angular_spin = blocks & candidate_angular_spin;
  pair.r_squared = blocks & candidate_r_squared;
  return pair;
}

// Rows first_row..last_row - 1 (from 0) of the set; `exact` is the
// calling thread's object for exact values.
void walk_rows(const ElementRequest& request, const Plan& plan, std::span<const PreparedOrbit> prepared,
               const OrbitIndex* index, int first_row, int last_row, OperatorLists& lists,
               exact::ExactElements* exact) {
  std::vector<Candidate> columns;
  for (int i = first_row; i < last_row; ++i) {
    const PreparedOrbit& row = prepared[static_cast<std::size_t>(i)];
    if (index) {
      index->candidates(i, plan.blocks, columns);
      for (const Candidate& c : columns) {
        const PairValues values = pair_values(request.values, row, prepared[static_cast<std::size_t>(c.column)],
                                              request_for(plan, c.blocks), exact);
        keep(plan, c.blocks, i + 1, c.column + 1, values, lists);
      }
    } else {
      const PairRequest pair = request_for(plan, plan.blocks);
      for (int j = 0; j <= i; ++j) {
        const PairValues values = pair_values(request.values, row, prepared[static_cast<std::size_t>(j)], pair, exact);
        keep(plan, plan.blocks, i + 1, j + 1, values, lists);
      }
    }
  }
}

}  // namespace

std::array<double, batch_operator_count> batch_thresholds() {
  std::array<double, batch_operator_count> thresholds{};
  for (std::size_t k = 0; k < batch_operator_count; ++k) thresholds[k] = batch_threshold(static_cast<BatchOperator>(k));
  return thresholds;
}

bool selection_rules_hold(std::span<const Orbit> orbits) {
  return std::all_of(orbits.begin(), orbits.end(), [](const Orbit& o) { return within_legacy_limits(o); });
}

bool parallel_engine_available() {
#ifdef _OPENMP
  return true;
#else
  return false;
#endif
}

std::vector<ComputedOperator> compute_elements(std::span<const Orbit> orbits, const ElementRequest& request,
                                               PairWalk walk) {
  const Plan plan = make_plan(request);
  const int n = static_cast<int>(orbits.size());
  std::vector<PreparedOrbit> prepared(orbits.size());
  std::transform(orbits.begin(), orbits.end(), prepared.begin(), prepare);

  // Orbits beyond the rules' ground are walked pair by pair, on one thread:
  // their radial integrals may make gam write its messages, which must come
  // in the run's order. Exact values exist only for physical orbits (the
  // caller has refused any other), whose exact zeros the rules give.
  const bool exact_values = request.values == ValueKind::exact;
  if (exact_values) {
    for (const Orbit& orbit : orbits) exact::require_physical(orbit);
  }
  const bool exact_rules = exact_values || selection_rules_hold(orbits);
  std::optional<OrbitIndex> index;
  if (walk == PairWalk::selection_rules && exact_rules) index.emplace(orbits);

  const int blocks = (n + rows_per_block - 1) / rows_per_block;
#ifdef _OPENMP
  // No thread without a block of rows to work on: each would cost its own
  // object of exact values and its stack for nothing.
  const int asked = !exact_rules ? 1 : request.threads > 0 ? request.threads : omp_get_max_threads();
  const int threads = std::max(1, std::min(asked, blocks));
  const bool parallel = threads > 1 && n >= rows_for_threads;
#endif
  // One object of exact values per thread: each remembers the exact factors
  // it uses and counts its rounding decisions.
  std::vector<exact::ExactElements> exact_objects;
  if (exact_values) {
#ifdef _OPENMP
    const std::size_t objects = parallel ? static_cast<std::size_t>(threads) : 1;
#else
    const std::size_t objects = 1;
#endif
    // The threads share the exact factors they work out.
    const auto shared = objects > 1 ? exact::ExactElements::shared_factors() : nullptr;
    for (std::size_t k = 0; k < objects; ++k) exact_objects.emplace_back(exact::RoundingPaths::fast_then_slow, shared);
  }
  const auto thread_exact = [&]() -> exact::ExactElements* {
    if (exact_objects.empty()) return nullptr;
#ifdef _OPENMP
    return &exact_objects[static_cast<std::size_t>(omp_get_thread_num()) % exact_objects.size()];
#else
    return &exact_objects.front();
#endif
  };

  std::vector<OperatorLists> block_lists(static_cast<std::size_t>(blocks));
  long rows_done = 0;
  const auto run_block = [&](int b) {
    const int first = b * rows_per_block;
    const int last = std::min(n, first + rows_per_block);
    walk_rows(request, plan, prepared, index ? &*index : nullptr, first, last, block_lists[static_cast<std::size_t>(b)],
              thread_exact());
    if (request.on_progress) {
#ifdef _OPENMP
#pragma omp critical(spme_element_progress)
#endif
      {
        rows_done += last - first;
        request.on_progress(rows_done);
      }
    }
  };

#ifdef _OPENMP
  if (parallel) {
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (int b = 0; b < blocks; ++b) run_block(b);
  } else {
    for (int b = 0; b < blocks; ++b) run_block(b);
  }
#else
  for (int b = 0; b < blocks; ++b) run_block(b);
#endif

  if (request.rounding) {
    for (const exact::ExactElements& e : exact_objects) {
      request.rounding->elements += e.counts().elements;
      request.rounding->fast += e.counts().fast;
      request.rounding->slow += e.counts().slow;
    }
  }

  // The blocks in row order give each operator's row-major order; each
  // block's elements are copied to their place, on every thread.
  std::vector<ComputedOperator> result;
  std::vector<std::pair<std::size_t, int>> copies;  // (operator in result, block)
  std::vector<std::vector<std::size_t>> offsets;
  for (std::size_t k = 0; k < batch_operator_count; ++k) {
    if (!plan.listed.test(k)) continue;
    ComputedOperator op;
    op.label = std::string(batch_operators[k].label);
    op.threshold = plan.thresholds[k];
    std::vector<std::size_t> at(static_cast<std::size_t>(blocks) + 1, 0);
    for (int b = 0; b < blocks; ++b)
      at[static_cast<std::size_t>(b) + 1] =
          at[static_cast<std::size_t>(b)] + block_lists[static_cast<std::size_t>(b)][k].size();
    op.elements.resize(at.back());
    for (int b = 0; b < blocks; ++b) copies.emplace_back(result.size(), b);
    offsets.push_back(std::move(at));
    result.push_back(std::move(op));
  }
  std::vector<std::size_t> operator_index;
  for (std::size_t k = 0; k < batch_operator_count; ++k)
    if (plan.listed.test(k)) operator_index.push_back(k);
  const auto copy_block = [&](std::size_t c) {
    const auto [r, b] = copies[c];
    std::vector<Entry>& from = block_lists[static_cast<std::size_t>(b)][operator_index[r]];
    std::copy(from.begin(), from.end(),
              result[r].elements.begin() + static_cast<std::ptrdiff_t>(offsets[r][static_cast<std::size_t>(b)]));
    std::vector<Entry>().swap(from);
  };
#ifdef _OPENMP
  if (parallel) {
#pragma omp parallel for schedule(dynamic, 8) num_threads(threads)
    for (std::size_t c = 0; c < copies.size(); ++c) copy_block(c);
  } else {
    for (std::size_t c = 0; c < copies.size(); ++c) copy_block(c);
  }
#else
  for (std::size_t c = 0; c < copies.size(); ++c) copy_block(c);
#endif
  return result;
}

}  // namespace spme
