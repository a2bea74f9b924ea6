#include "elements/engine.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "elements/block_walk.hpp"
#include "elements/legacy_limits.hpp"
#include "elements/orbit_index.hpp"
#include "elements/pair_values.hpp"
#include "elements/row_progress.hpp"
#include "exact/exact_elements.hpp"
#include "support/parallel_for.hpp"

namespace spme {
namespace {

// Rows handed to a thread at a time: enough to make the hand-over cheap,
// few enough to keep two threads busy to the end on small sets. A row of a
// pass of Jx, Jy and the spin alone, walked by the index, meets only the
// states of its own shell within one unit of projection (a few elements,
// against the tens of a quadrupole or r^2 row): its blocks take four
// times the rows, so that each is worth its hand-over.
constexpr int rows_per_block = 16;
constexpr int rows_per_block_within_shell = 64;
// Sets smaller than this run on one thread: their work is less than what
// waking a second thread may cost on a loaded machine.
constexpr int rows_for_threads = 1024;

// Step 1: what the walk needs to know, worked out once.
struct Plan {
  BatchOperatorSet listed;  // the wanted operators the set lists
  std::array<std::uint8_t, batch_operator_count> block_of_operator{};
  PairRequest pair;  // every block a listed operator needs, and the flags
  std::array<double, batch_operator_count> thresholds{};
  std::vector<PreparedOrbit> prepared;
  std::shared_ptr<const OrbitIndex> index;  // none: every pair of the lower triangle
  int rows_per_block = 0;
  int row_blocks = 0;
  int threads = 1;
  // The outputs, the listed operators in vocabulary order, and the output
  // of each listed operator.
  std::vector<ComputedOperator> outputs;
  std::array<std::size_t, batch_operator_count> output_of_operator{};
  // For each set of blocks a pair may need (bits of Block): the listed
  // operators those blocks compute, as (operator position, output).
  std::array<std::vector<std::pair<std::size_t, std::size_t>>, 8> kept_by_blocks;
};

Plan make_plan(std::span<const Orbit> orbits, const ElementRequest& request, PairWalk walk) {
  Plan plan;
  plan.listed = request.operators & listed_batch_operators(0, request.sx_only);
  for (const BatchOperatorInfo& op : batch_operators) {
    plan.block_of_operator[index_of(op.id)] = block_bit(op.block);
    if (plan.listed.test(index_of(op.id))) plan.pair.blocks |= block_bit(op.block);
  }
  plan.pair.radial_phase = request.radial_phase;
  plan.pair.sx_only = request.sx_only;
  plan.thresholds = request.thresholds;
  for (std::size_t k = 0; k < batch_operator_count; ++k) {
    if (!plan.listed.test(k)) continue;
    plan.output_of_operator[k] = plan.outputs.size();
    plan.outputs.push_back({std::string(batch_operators[k].label), plan.thresholds[k], {}, std::nullopt});
  }
  for (std::uint8_t blocks = 0; blocks < plan.kept_by_blocks.size(); ++blocks)
    for (std::size_t k = 0; k < batch_operator_count; ++k)
      if (plan.listed.test(k) && (blocks & plan.block_of_operator[k]))
        plan.kept_by_blocks[blocks].emplace_back(k, plan.output_of_operator[k]);
  plan.prepared.resize(orbits.size());
  std::transform(orbits.begin(), orbits.end(), plan.prepared.begin(), prepare);

  // Orbits beyond the rules' ground are walked pair by pair, on one thread:
  // their radial integrals may make gam write its messages, which must come
  // in the run's order. Exact values exist only for physical orbits (the
  // caller has refused any other), whose exact zeros the rules give.
  const bool exact_values = request.values == ValueKind::exact;
  if (exact_values) {
    for (const Orbit& orbit : orbits) exact::require_physical(orbit);
  }
  const bool exact_rules = exact_values || selection_rules_hold(orbits);
  if (walk == PairWalk::selection_rules && exact_rules) {
    const OppositeParity parity = exact_values ? OppositeParity::vanishes : OppositeParity::computed;
    plan.index = request.remembered ? request.remembered->index(orbits, parity)
                                    : std::make_shared<const OrbitIndex>(orbits, parity);
  }

  const int n = static_cast<int>(orbits.size());
  const bool within_shell = plan.index && plan.pair.blocks == block_bit(Block::angular_spin);
  plan.rows_per_block = within_shell ? rows_per_block_within_shell : rows_per_block;
  plan.row_blocks = row_blocks(n, plan.rows_per_block);
  // No thread without a block of rows to work on: each would cost its own
  // object of exact values and its stack for nothing.
  const int asked = !exact_rules ? 1 : threads_for(request.threads);
  const int threads = std::max(1, std::min(asked, plan.row_blocks));
  plan.threads = threads > 1 && n >= rows_for_threads ? threads : 1;
  return plan;
}

bool is_kept(double x, double threshold) {
  // A zero is never kept, also under a threshold of 0; a NaN always is.
  return x != 0.0 && !(std::fabs(x) < threshold);
}

// Keeps the elements of the pair (row, column), both from 1, of the blocks
// `blocks` that were computed, each in its output's list.
void keep(const Plan& plan, std::uint8_t blocks, int row, int column, const PairValues& values, BlockElements& lists) {
  for (const auto& [k, output] : plan.kept_by_blocks[blocks]) {
    if (is_kept(values[k], plan.thresholds[k])) lists[output].push_back({row, column, values[k]});
  }
}

// Step 2 for a pass of r^2 alone (most of the elements of a large output):
// the row's columns straight from the index, one value per column shell.
template <class Arithmetic>
void walk_r_squared_rows(const Plan& plan, Arithmetic& arithmetic, int first_row, int last_row, BlockElements& lists) {
  constexpr auto r = index_of(BatchOperator::r);
  std::vector<Entry>& list = lists[plan.output_of_operator[r]];
  const double threshold = plan.thresholds[r];
  PairRequest pair = plan.pair;
  pair.blocks = block_bit(Block::r_squared);
  for (int i = first_row; i < last_row; ++i) {
    const PreparedOrbit& row = plan.prepared[static_cast<std::size_t>(i)];
    int shell = -1;
    double value = 0.0;
    bool kept = false;
    for (const int column : plan.index->near_columns(i)) {
      if (column > i) break;
      if (const int s = plan.index->shell_of(column); s != shell) {
        shell = s;
        value = pair_values(arithmetic, row, plan.prepared[static_cast<std::size_t>(column)], pair)[r];
        kept = is_kept(value, threshold);
      }
      if (kept) list.push_back({i + 1, column + 1, value});
    }
  }
}

// Step 2, for one block of rows first_row..last_row - 1 (from 0): the pairs
// of each row in the arithmetic of the calling thread.
template <class Arithmetic>
void walk_rows(const Plan& plan, Arithmetic& arithmetic, int first_row, int last_row, BlockElements& lists) {
  if (plan.index && plan.pair.blocks == block_bit(Block::r_squared)) {
    walk_r_squared_rows(plan, arithmetic, first_row, last_row, lists);
    return;
  }
  for (int i = first_row; i < last_row; ++i) {
    const PreparedOrbit& row = plan.prepared[static_cast<std::size_t>(i)];
    // The r^2 element depends on the two shells alone: the columns of one
    // shell that need nothing else take the value of the one before.
    int r_squared_shell = -1;
    PairValues r_squared_values{};
    const auto visit = [&](const Candidate& c) {
      const bool r_squared_only = c.blocks == block_bit(Block::r_squared);
      if (r_squared_only && c.shell >= 0 && c.shell == r_squared_shell) {
        keep(plan, c.blocks, i + 1, c.column + 1, r_squared_values, lists);
        return;
      }
      PairRequest pair = plan.pair;
      pair.blocks = c.blocks;
      const PairValues values = pair_values(arithmetic, row, plan.prepared[static_cast<std::size_t>(c.column)], pair);
      keep(plan, c.blocks, i + 1, c.column + 1, values, lists);
      if (r_squared_only) {
        r_squared_shell = c.shell;
        r_squared_values = values;
      }
    };
    if (plan.index) {
      plan.index->for_each_candidate(i, plan.pair.blocks, visit);
    } else {
      for (int j = 0; j <= i; ++j) visit(Candidate{j, plan.pair.blocks});
    }
  }
}

// Steps 2 and 3: every block of rows on the plan's threads, each thread
// with an arithmetic of its own from `arithmetics`, handed to the sink in
// row order.
template <class Arithmetic>
void walk(const Plan& plan, std::vector<Arithmetic>& arithmetics, const ElementRequest& request, ElementSink& sink,
          LoopTeam* team) {
  const BlockWalk blocks{static_cast<int>(plan.prepared.size()), plan.rows_per_block, plan.threads,
                         plan.outputs.size(), team};
  walk_blocks(
      blocks, sink,
      [&](int thread, int first, int last, BlockElements& lists) {
        walk_rows(plan, arithmetics[static_cast<std::size_t>(thread) % arithmetics.size()], first, last, lists);
      },
      request.on_progress, request.cancelled);
}

}  // namespace

std::array<double, batch_operator_count> batch_thresholds() {
  std::array<double, batch_operator_count> thresholds{};
  for (const BatchOperatorInfo& op : batch_operators) thresholds[index_of(op.id)] = op.threshold;
  return thresholds;
}

bool selection_rules_hold(std::span<const Orbit> orbits) {
  return std::all_of(orbits.begin(), orbits.end(), [](const Orbit& o) { return within_legacy_limits(o); });
}

void stream_elements(std::span<const Orbit> orbits, const ElementRequest& request, ElementSink& sink,
                     PairWalk walk_kind) {
  const Plan plan = make_plan(orbits, request, walk_kind);
  sink.start(plan.outputs, block_slots(plan.threads, plan.row_blocks));
  // What the threads remember, and the threads, kept for the passes after
  // this one when the caller keeps them.
  RememberedArithmetic fresh;
  RememberedArithmetic& remembered = request.remembered ? *request.remembered : fresh;
  LoopTeam* const team = plan.threads > 1 ? &remembered.team(plan.threads) : nullptr;
  if (request.values == ValueKind::legacy) {
    std::vector<LegacyArithmetic> legacy(1);
    walk(plan, legacy, request, sink, team);
    return;
  }
  // One object of exact values per thread: each remembers the exact
  // factors it uses and counts its rounding decisions; the threads share
  // the factors they work out.
  std::vector<exact::ExactElements>& exact_objects = remembered.batch(plan.threads);
  // Places for the factors of the set's states, which the threads fill and
  // share.
  exact::ExactElements::prepare(exact_objects, orbits, (plan.pair.blocks & block_bit(Block::quadrupole)) != 0,
                                (plan.pair.blocks & block_bit(Block::angular_spin)) != 0);
  walk(plan, exact_objects, request, sink, team);
  if (request.rounding && !request.remembered) {
    for (const exact::ExactElements& e : exact_objects) *request.rounding += e.counts();
  }
}

std::vector<OutputCandidates> count_candidates(std::span<const Orbit> orbits, const ElementRequest& request) {
  const Plan plan = make_plan(orbits, request, PairWalk::selection_rules);
  std::vector<OutputCandidates> counts;
  for (const ComputedOperator& output : plan.outputs) counts.push_back({output, 0});
  std::vector<Candidate> columns;
  for (int i = 0; i < static_cast<int>(orbits.size()); ++i) {
    if (plan.index) {
      plan.index->candidates(i, plan.pair.blocks, columns);
    } else {
      columns.clear();
      columns.push_back({i, plan.pair.blocks});
    }
    // Without an index every pair of the lower triangle is a candidate.
    const std::uint64_t weight = plan.index ? 1 : static_cast<std::uint64_t>(i + 1);
    for (const Candidate& c : columns) {
      for (std::size_t k = 0; k < batch_operator_count; ++k)
        if (plan.listed.test(k) && (c.blocks & plan.block_of_operator[k]))
          counts[plan.output_of_operator[k]].pairs += weight;
    }
  }
  return counts;
}

std::vector<ComputedOperator> compute_elements(std::span<const Orbit> orbits, const ElementRequest& request,
                                               PairWalk walk_kind) {
  CollectedElements collected;
  stream_elements(orbits, request, collected, walk_kind);
  return collected.take();
}

}  // namespace spme
