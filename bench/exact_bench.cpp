// Exact against legacy values, per pair: the candidate pairs of the N <= 30
// basis (all n, l, j and m > 0 with 2(n - 1) + l <= 30, 5,456 orbits) that
// the selection rules leave for the quadrupole block, the angular-momentum
// and spin block and r^2, all eleven operators.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "algebra/radelm.hpp"
#include "exact/exact_elements.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "support.hpp"

namespace {

struct Pair {
  spme::Orbit row;
  spme::Orbit column;
  spme::PreparedOrbit prepared_row;
  spme::PreparedOrbit prepared_column;
  bool quadrupole = false;  // a quadrupole or r^2 element may be non-zero
  bool shell = false;       // same n and l
};

std::vector<spme::Orbit> basis(int quanta) {
  std::vector<spme::Orbit> orbits;
  for (int n = 1; 2 * (n - 1) <= quanta; ++n) {
    for (int l = 0; 2 * (n - 1) + l <= quanta; ++l) {
      for (int jh = std::max(l, 1); jh <= l + 1; ++jh) {
        for (int mh = jh; mh >= 1; --mh) orbits.push_back({n, l, jh, mh});
      }
    }
  }
  return orbits;
}

// Row >= column pairs that no selection rule makes zero before any
// arithmetic: l and the oscillator quanta within 2, projections within 2 of
// each other (or adding up to at most 2), j within 2; or one shell.
const std::vector<Pair>& candidate_pairs() {
  static const std::vector<Pair> pairs = [] {
    const std::vector<spme::Orbit> orbits = basis(30);
    std::vector<Pair> result;
    for (std::size_t i = 0; i < orbits.size(); ++i) {
      for (std::size_t k = 0; k <= i; ++k) {
        const spme::Orbit& a = orbits[i];
        const spme::Orbit& b = orbits[k];
        const int quanta_a = 2 * (a.n - 1) + a.l;
        const int quanta_b = 2 * (b.n - 1) + b.l;
        const bool quadrupole = std::abs(quanta_a - quanta_b) <= 2 && std::abs(a.l - b.l) <= 2 &&
                                std::abs(a.jh - b.jh) <= 2 && (std::abs(a.mh - b.mh) <= 2 || a.mh + b.mh - 1 <= 2);
        const bool shell = a.n == b.n && a.l == b.l;
        if (quadrupole || shell) {
          result.push_back({a, b, spme::prepare(a), spme::prepare(b), quadrupole, shell});
        }
      }
    }
    return result;
  }();
  return pairs;
}

// Everything `spme compute` asks the blocks for one pair, summed so that
// nothing is left out.
double legacy_pair(const Pair& p) {
  double sum = 0.0;
  if (p.quadrupole) {
    const spme::QuadrupoleElements q = spme::quadrupole_elements(p.prepared_row, p.prepared_column, false);
    sum += q.y0 + q.y1 + q.y2 + q.y3 + q.y4;
    sum += spme::radelm(2, p.row.n - 1, p.row.l, p.column.n - 1, p.column.l);
  }
  if (p.shell) {
    const spme::AngularSpinElements e = spme::angular_spin_elements(p.prepared_row, p.prepared_column, false);
    sum += e.jx + e.jy + e.sx + e.sy + e.sz;
  }
  return sum;
}

double exact_pair(spme::exact::ExactElements& exact, const Pair& p) {
  double sum = 0.0;
  if (p.quadrupole) {
    const spme::QuadrupoleElements q = exact.quadrupole(p.row, p.column, false);
    sum += q.y0 + q.y1 + q.y2 + q.y3 + q.y4;
    sum += exact.r_squared(p.row, p.column, false);
  }
  if (p.shell) {
    const spme::AngularSpinElements e = exact.angular_spin(p.row, p.column, false);
    sum += e.jx + e.jy + e.sx + e.sy + e.sz;
  }
  return sum;
}

void set_pair_counters(benchmark::State& state, std::size_t pairs) {
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["per_pair"] = benchmark::Counter(static_cast<double>(pairs) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration in a fresh thread, as a fresh `spme compute` starts: the
// legacy routines remember their values per thread, so every value is
// worked out once within the iteration.
void exact_vs_legacy_legacy(benchmark::State& state) {
  const auto& pairs = candidate_pairs();
  for (auto _ : state) {
    spme_bench::in_fresh_thread([&] {
      double sum = 0.0;
      for (const Pair& p : pairs) sum += legacy_pair(p);
      benchmark::DoNotOptimize(sum);
    });
  }
  set_pair_counters(state, pairs.size());
}
BENCHMARK(exact_vs_legacy_legacy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(3);

// A fresh object in a fresh thread per iteration, as `spme compute` makes
// one per thread: every exact factor is worked out within the iteration.
void exact_vs_legacy_exact(benchmark::State& state) {
  const auto& pairs = candidate_pairs();
  spme::exact::RoundingCounts counts;
  for (auto _ : state) {
    spme_bench::in_fresh_thread([&] {
      spme::exact::ExactElements exact;
      double sum = 0.0;
      for (const Pair& p : pairs) sum += exact_pair(exact, p);
      benchmark::DoNotOptimize(sum);
      counts = exact.counts();
    });
  }
  set_pair_counters(state, pairs.size());
  state.counters["elements"] = static_cast<double>(counts.elements);
  state.counters["fast"] = static_cast<double>(counts.fast);
  state.counters["slow"] = static_cast<double>(counts.slow);
}
BENCHMARK(exact_vs_legacy_exact)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(3);

// The legacy values again in the same thread: every value remembered.
void exact_vs_legacy_legacy_warm(benchmark::State& state) {
  const auto& pairs = candidate_pairs();
  for (const Pair& p : pairs) benchmark::DoNotOptimize(legacy_pair(p));
  for (auto _ : state) {
    double sum = 0.0;
    for (const Pair& p : pairs) sum += legacy_pair(p);
    benchmark::DoNotOptimize(sum);
  }
  set_pair_counters(state, pairs.size());
}
BENCHMARK(exact_vs_legacy_legacy_warm)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The same object again: the per-pair cost once every factor is known.
void exact_vs_legacy_exact_warm(benchmark::State& state) {
  const auto& pairs = candidate_pairs();
  spme::exact::ExactElements exact;
  for (const Pair& p : pairs) benchmark::DoNotOptimize(exact_pair(exact, p));
  for (auto _ : state) {
    double sum = 0.0;
    for (const Pair& p : pairs) sum += exact_pair(exact, p);
    benchmark::DoNotOptimize(sum);
  }
  set_pair_counters(state, pairs.size());
}
BENCHMARK(exact_vs_legacy_exact_warm)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
