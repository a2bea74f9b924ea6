// Whole passes on the maximal deck: each pass alone with memory-backed
// units, and a whole run through real files as the program makes it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "batch/run.hpp"
#include "pass_one/paqq.hpp"
#include "pass_two/r2mat.hpp"
#include "records/units.hpp"
#include "support.hpp"

namespace fs = std::filesystem;

namespace {

// One pass between a memory deck and a memory listing, each time in a fresh
// thread (nothing remembered from the iteration before).
template <void (*pass)()>
void pass_memory(benchmark::State& state, const std::string& deck, int listing_unit) {
  std::string listing;
  for (auto _ : state) {
    spme_bench::in_fresh_thread([&] {
      listing.clear();
      spme::units().open_input(1, spme::InputUnit::from_memory("deck", deck));
      spme::units().open_output(listing_unit, spme::OutputUnit::to_memory("listing", listing));
      pass();
      spme::units().close(1);
      spme::units().close(listing_unit);
    });
    benchmark::DoNotOptimize(listing.data());
  }
}

void pass_one_memory(benchmark::State& state) { pass_memory<spme::paqq>(state, spme_bench::max_deck().tamu, 2); }
void pass_two_memory(benchmark::State& state) { pass_memory<spme::r2mat>(state, spme_bench::max_deck().tamur, 3); }
BENCHMARK(pass_one_memory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK(pass_two_memory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);

// The whole run in a scratch folder beside the deck, in a fresh thread: the
// decks read and the listings written through the file system.
void passes_files(benchmark::State& state) {
  const fs::path folder = fs::path(SPME_MAX_DECK).parent_path() / "files_run";
  fs::create_directories(folder);
  for (const char* deck : {"tamu.dat", "tamur.dat"})
    fs::copy_file(fs::path(SPME_MAX_DECK) / deck, folder / deck, fs::copy_options::overwrite_existing);
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  std::ostringstream diagnostics;
  for (auto _ : state) {
    spme_bench::in_fresh_thread([&] {
      if (spme::run(diagnostics) != 0) state.SkipWithError("the run failed");
    });
  }
  fs::current_path(before);
}
BENCHMARK(passes_files)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);

}  // namespace
