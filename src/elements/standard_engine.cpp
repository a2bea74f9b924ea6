/*
 * Computes standard-operator elements over one basis in two steps: plan, then walk blocks of rows.
 * make_plan groups rows into orbitals (distinct n, l, jh), keeps each orbital's rows keyed by mh,
 * and lists for every operator the orbital pairs that may_connect allows; it also fixes the block
 * and thread counts. walk_row visits only those partners. In the j-scheme it gives one reduced
 * element per partner orbital. In the m-scheme it takes only columns whose mh matches a step the
 * output's component connects. Each row's entries are sorted by column, and walk_blocks hands the
 * blocks to the sink.
 */
#include "elements/standard_engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "core/selection_rules.hpp"
#include "elements/block_walk.hpp"
#include "exact/standard_elements.hpp"
#include "support/parallel_for.hpp"

namespace spme {
namespace {

// Rows per block of the walk. A basis below rows_for_threads rows runs on one thread, whatever was
// asked.
constexpr int rows_per_block = 16;
constexpr int rows_for_threads = 512;

// The exact library counts n from zero and doubles j and m: jh = 1 gives 2j = 1, and mh = 1 gives
// 2m = 1.
exact::Orbital orbital_of(const Orbit& o) { return {o.n - 1, o.l, 2 * o.jh - 1}; }
exact::State state_of(const Orbit& o) { return {orbital_of(o), 2 * o.mh - 1}; }

// The rules between the orbitals of row and column, whatever their m.
bool orbitals_allowed(const StandardOperator& op, const Orbit& a, const Orbit& b) {
  return may_connect(op, a.n - 1, a.l, 2 * a.jh - 1, b.n - 1, b.l, 2 * b.jh - 1);
}

// The m - m' (doubled) a component or form connects.
std::vector<int> two_m_steps(const StandardOperator& op, int mu) {
  // Multipole and vector components shift m by mu, so the doubled step is 2mu. Cartesian x and iy
  // connect doubled steps of -2 and +2, z connects 0, raising +2 and lowering -2. Any other kind
  // connects only equal m.
  switch (op.kind) {
    case StandardKind::multipole:
    case StandardKind::vector:
      return {2 * mu};
    case StandardKind::cartesian:
      switch (op.form) {
        case CartesianForm::x:
        case CartesianForm::iy:
          return {-2, 2};
        case CartesianForm::z:
          return {0};
        case CartesianForm::raising:
          return {2};
        case CartesianForm::lowering:
          return {-2};
      }
      break;
    default:
      return {0};
  }
  // A Cartesian form matched by no case leaves the inner switch and ends here.
  return {0};
}

// One output: an operator, or one component of it.
struct Output {
  std::size_t op = 0;  // in request.operators
  int mu = 0;
  // Empty in the j-scheme, where m is not read.
  std::vector<int> two_m_steps;  // m-scheme: m_row - m_column, doubled
};

struct Plan {
  std::vector<Output> outputs;
  std::vector<exact::ElementForm> forms;  // per operator
  // Orbitals of the basis (one per distinct n l jh, in order of first
  // appearance), the orbital of each row, and the rows of each orbital by mh.
  std::vector<Orbit> orbitals;
  std::vector<std::size_t> orbital_of_row;
  // Keyed by mh; a repeated n, l, jh, mh keeps its first row, since map emplace does not
  // overwrite.
  std::vector<std::map<int, int>> rows_by_mh;
  // Per operator and orbital: the orbitals whose pairs the rules allow.
  std::vector<std::vector<std::vector<std::size_t>>> partners;
  int row_blocks = 0;
  int threads = 1;
};

// Exact rational of the double length raised to |power|, inverted for a negative power. Length 2
// with power -2 gives 1/4, and power 0 gives 1.
mpq_class length_factor(double length, int power) {
  const mpq_class b(length);
  mpq_class factor = 1;
  for (int k = 0; k < std::abs(power); ++k) factor *= b;
  return power < 0 ? mpq_class(1 / factor) : factor;
}

Plan make_plan(std::span<const Orbit> basis, const StandardRequest& request) {
  Plan plan;
  for (std::size_t k = 0; k < request.operators.size(); ++k) {
    const StandardOperator& op = request.operators[k];
    exact::ElementForm form;
    form.phase = request.phase;
    form.convention = request.convention;
    form.length_factor = length_factor(request.length, length_power(op));
    plan.forms.push_back(form);
    // The j-scheme has one output per operator with mu 0 and no m steps.
    if (request.scheme == Scheme::j) {
      plan.outputs.push_back({k, 0, {}});
      continue;
    }
    // One output per component, restricted to the requested mu for operators that have components.
    for (const int mu : components(op))
      if (!request.component || !has_components(op) || *request.component == mu)
        plan.outputs.push_back({k, mu, two_m_steps(op, mu)});
  }

  std::map<std::tuple<int, int, int>, std::size_t> orbital_index;
  for (std::size_t r = 0; r < basis.size(); ++r) {
    const Orbit& o = basis[r];
    const auto [at, added] = orbital_index.try_emplace({o.n, o.l, o.jh}, plan.orbitals.size());
    if (added) {
      plan.orbitals.push_back(o);
      plan.rows_by_mh.emplace_back();
    }
    plan.orbital_of_row.push_back(at->second);
    plan.rows_by_mh[at->second].emplace(o.mh, static_cast<int>(r));
  }
  // Tests every ordered pair of orbitals, so the cost grows with the square of the orbital count,
  // per operator.
  for (const StandardOperator& op : request.operators) {
    std::vector<std::vector<std::size_t>> partners(plan.orbitals.size());
    for (std::size_t a = 0; a < plan.orbitals.size(); ++a)
      for (std::size_t b = 0; b < plan.orbitals.size(); ++b)
        if (orbitals_allowed(op, plan.orbitals[a], plan.orbitals[b])) partners[a].push_back(b);
    plan.partners.push_back(std::move(partners));
  }

  const int n = static_cast<int>(basis.size());
  plan.row_blocks = row_blocks(n, rows_per_block);
  const int asked = threads_for(request.threads);
  // Threads are capped at the number of row blocks and used only from rows_for_threads rows on; 8
  // asked over 300 rows gives 1.
  const int threads = std::max(1, std::min(asked, plan.row_blocks));
  plan.threads = threads > 1 && n >= rows_for_threads ? threads : 1;
  return plan;
}

// Zero is always dropped, including -0.0. Otherwise a magnitude below threshold is dropped, so
// threshold 0 keeps every nonzero value.
bool is_kept(double x, double threshold) { return x != 0.0 && !(std::fabs(x) < threshold); }

void walk_row(const Plan& plan, const StandardRequest& request, std::span<const Orbit> basis,
              exact::StandardElements& elements, int row, BlockElements& lists) {
  const Orbit& a = basis[static_cast<std::size_t>(row)];
  const std::size_t orbital = plan.orbital_of_row[static_cast<std::size_t>(row)];
  std::vector<Entry> found;
  for (std::size_t k = 0; k < plan.outputs.size(); ++k) {
    const Output& out = plan.outputs[k];
    const StandardOperator& op = request.operators[out.op];
    const exact::ElementForm& form = plan.forms[out.op];
    // found is reused per output; it holds one row's entries for one output.
    found.clear();
    for (const std::size_t partner : plan.partners[out.op][orbital]) {
      if (request.scheme == Scheme::j) {
        const auto& rows = plan.rows_by_mh[partner];
        // The partner's row with the smallest mh stands for the whole orbital as column.
        const int column = rows.begin()->second;
        const double x = elements.reduced(op, orbital_of(a), orbital_of(basis[static_cast<std::size_t>(column)]), form);
        if (is_kept(x, request.threshold)) found.push_back({row + 1, column + 1, x});
        continue;
      }
      for (const int step : out.two_m_steps) {
        // m_column = m_row - step: mh_column = mh_row - step / 2.
        const auto at = plan.rows_by_mh[partner].find(a.mh - step / 2);
        if (at == plan.rows_by_mh[partner].end()) continue;
        const int column = at->second;
        const double x =
            elements.m_scheme(op, out.mu, state_of(a), state_of(basis[static_cast<std::size_t>(column)]), form);
        if (is_kept(x, request.threshold)) found.push_back({row + 1, column + 1, x});
      }
    }
    // Partners come in orbital order, not column order, so the row is sorted before appending to
    // keep row-major order.
    std::sort(found.begin(), found.end(), [](const Entry& x, const Entry& y) { return x.column < y.column; });
    lists[k].insert(lists[k].end(), found.begin(), found.end());
  }
}

// The outputs of the plan, without elements.
std::vector<ComputedOperator> plan_outputs(const Plan& plan, const StandardRequest& request) {
  std::vector<ComputedOperator> outputs;
  for (const Output& out : plan.outputs) {
    const StandardOperator& op = request.operators[out.op];
    ComputedOperator computed{name_of(op), request.threshold, {}, std::nullopt};
    // mu is set only for m-scheme operators with components; otherwise it stays empty.
    if (request.scheme == Scheme::m && has_components(op)) computed.mu = out.mu;
    outputs.push_back(std::move(computed));
  }
  return outputs;
}

}  // namespace

bool allowed_by_selection_rules(const StandardOperator& op, int mu, Scheme scheme, const Orbit& row,
                                const Orbit& column) {
  if (!orbitals_allowed(op, row, column)) return false;
  if (scheme == Scheme::j) return true;
  const std::vector<int> steps = two_m_steps(op, mu);
  // mh 2 against mh 1 gives step 2, which a multipole component mu = 1 connects.
  const int step = 2 * (row.mh - column.mh);
  return std::find(steps.begin(), steps.end(), step) != steps.end();
}

void stream_standard_elements(std::span<const Orbit> basis, const StandardRequest& request, ElementSink& sink) {
  // Rejected before any planning or sink call.
  if (request.scheme == Scheme::half) throw std::invalid_argument("the standard operators have no half-basis");
  const Plan plan = make_plan(basis, request);
  sink.start(plan_outputs(plan, request), block_slots(plan.threads, plan.row_blocks));

  // Used only when the request brings no remembered arithmetic; it lives for this call alone.
  RememberedArithmetic fresh;
  RememberedArithmetic& remembered = request.remembered ? *request.remembered : fresh;
  std::vector<exact::StandardElements>& arithmetics = remembered.standard(plan.threads);
  const BlockWalk blocks{static_cast<int>(basis.size()), rows_per_block, plan.threads, plan.outputs.size(),
                         plan.threads > 1 ? &remembered.team(plan.threads) : nullptr};
  walk_blocks(
      blocks, sink,
      [&](int thread, int first, int last, BlockElements& lists) {
        // The modulo maps each thread index onto the arithmetic objects.
        exact::StandardElements& elements = arithmetics[static_cast<std::size_t>(thread) % arithmetics.size()];
        for (int row = first; row < last; ++row) walk_row(plan, request, basis, elements, row, lists);
      },
      request.on_progress, request.cancelled);
  // Counts are added only from a fresh arithmetic; a remembered one keeps its counts for the
  // caller.
  if (request.rounding && !request.remembered) {
    for (const exact::StandardElements& e : arithmetics) *request.rounding += e.counts();
  }
}

std::vector<OutputCandidates> count_standard_candidates(std::span<const Orbit> basis, const StandardRequest& request) {
  if (request.scheme == Scheme::half) throw std::invalid_argument("the standard operators have no half-basis");
  const Plan plan = make_plan(basis, request);
  std::vector<OutputCandidates> counts;
  for (ComputedOperator& output : plan_outputs(plan, request)) counts.push_back({std::move(output), 0});
  for (std::size_t row = 0; row < basis.size(); ++row) {
    const Orbit& a = basis[row];
    const std::size_t orbital = plan.orbital_of_row[row];
    for (std::size_t k = 0; k < plan.outputs.size(); ++k) {
      const Output& out = plan.outputs[k];
      for (const std::size_t partner : plan.partners[out.op][orbital]) {
        if (request.scheme == Scheme::j) {
          ++counts[k].pairs;
          continue;
        }
        // map::count is 0 or 1 per step, so each connected column counts once per step that
        // reaches it.
        for (const int step : out.two_m_steps) counts[k].pairs += plan.rows_by_mh[partner].count(a.mh - step / 2);
      }
    }
  }
  return counts;
}

std::vector<ComputedOperator> compute_standard_elements(std::span<const Orbit> basis, const StandardRequest& request) {
  CollectedElements collected;
  stream_standard_elements(basis, request, collected);
  // Collects every streamed block, then hands the finished outputs over.
  return collected.take();
}

}  // namespace spme
