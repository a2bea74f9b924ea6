// Benchmarks built twice: against the program's core, and against the
// baseline copy whose cleb rebuilds its log-factorial table at every call
// (SPME_CLEB_TABLE_PER_CALL, which also renames namespace spme). The
// baseline's names end in "_table_per_call"; the program prints the ratio of
// each pair after the run.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include "algebra/cleb.hpp"
#include "batch/run.hpp"
#include "support.hpp"

namespace {

#ifdef SPME_CLEB_TABLE_PER_CALL
#define SPME_PAIRED(name) name "_table_per_call"
#else
#define SPME_PAIRED(name) name
#endif

// General-case couplings to rank 2, as the quadrupole block asks for them.
struct ClebArguments {
  double j1, m1, j2, m2, j, m;
};
constexpr std::array<ClebArguments, 8> general_calls = {{
    {1.5, 1.5, 1.5, -0.5, 2.0, 1.0},
    {2.5, 0.5, 1.5, 0.5, 2.0, 1.0},
    {3.5, 2.5, 2.5, -0.5, 2.0, 2.0},
    {4.5, -1.5, 3.5, 1.5, 2.0, 0.0},
    {0.5, 0.5, 1.5, -0.5, 2.0, 0.0},
    {5.5, 3.5, 6.5, -1.5, 2.0, 2.0},
    {2.5, 2.5, 2.5, -1.5, 2.0, 1.0},
    {7.5, 0.5, 7.5, 0.5, 2.0, 1.0},
}};

void cleb_general(benchmark::State& state) {
  std::size_t k = 0;
  for (auto _ : state) {
    const ClebArguments& a = general_calls[k++ % general_calls.size()];
    benchmark::DoNotOptimize(spme::cleb(a.j1, a.m1, a.j2, a.m2, a.j, a.m));
  }
}
BENCHMARK(cleb_general)->Name(SPME_PAIRED("cleb_general"));

// Both passes on the maximal deck, every unit backed by memory, each time in
// a fresh thread (nothing remembered from the iteration before).
void passes_memory(benchmark::State& state) {
  const spme_bench::MaxDeck& deck = spme_bench::max_deck();
  for (auto _ : state) {
    spme_bench::in_fresh_thread([&] {
      const spme::MemoryRun run = spme::run_in_memory(deck.tamu, deck.tamur);
      if (run.status != 0) state.SkipWithError("the run failed");
      benchmark::DoNotOptimize(run.povel1.data());
    });
  }
}
BENCHMARK(passes_memory)
    ->Name(SPME_PAIRED("passes_memory"))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // the work is in another thread
    ->Repetitions(5);

}  // namespace
