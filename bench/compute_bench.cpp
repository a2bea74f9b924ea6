// One whole computation of `spme compute` on an oscillator basis, in this
// process: the basis N <= K with m > 0 (every n, l, j; shells in N order, m
// decreasing), all eleven operators, the elements written as CSV to a file;
// legacy values, or exact ones when the last argument says so.
// Prints one line: K, orbits, elements, seconds to compute, seconds to
// write, bytes written, peak memory. bench/compute_wall.sh runs it per K and
// thread count, each in a fresh process, and against csv_writer.
//
// Usage: compute_bench K THREADS OUTPUT

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "elements/engine.hpp"
#include "output/text_outputs.hpp"
#include "support/atomic_file.hpp"

namespace {

std::vector<spme::Orbit> oscillator_basis(int max_quanta) {
  std::vector<spme::Orbit> orbits;
  for (int quanta = 0; quanta <= max_quanta; ++quanta)
    for (int l = quanta; l >= 0; l -= 2)
      for (int jh = l + 1; jh >= std::max(l, 1); --jh)
        for (int mh = jh; mh >= 1; --mh) orbits.push_back({(quanta - l) / 2 + 1, l, jh, mh});
  return orbits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: compute_bench K THREADS OUTPUT [legacy|exact]\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const int k = std::atoi(argv[1]);
  spme::ComputedRun run;
  spme::ComputedSet set;
  set.source = "N<=" + std::to_string(k);
  set.orbits = oscillator_basis(k);

  const auto start = Clock::now();
  spme::ElementRequest request;
  request.thresholds = spme::batch_thresholds();
  request.threads = std::atoi(argv[2]);
  request.values = argc == 5 && std::string_view(argv[4]) == "exact" ? spme::ValueKind::exact : spme::ValueKind::legacy;
  set.operators = spme::compute_elements(set.orbits, request);
  run.sets.push_back(std::move(set));
  const auto computed = Clock::now();

  std::size_t bytes = 0;
  spme::AtomicFile file(argv[3], spme::Existing::replace);
  spme::write_elements_csv(run, [&](std::string_view piece) {
    bytes += piece.size();
    file.write(piece);
  });
  file.commit();
  const auto written = Clock::now();

  std::size_t elements = 0;
  for (const auto& op : run.sets[0].operators) elements += op.elements.size();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d %zu %zu %.6f %.6f %zu %ld\n", k, run.sets[0].orbits.size(), elements,
              std::chrono::duration<double>(computed - start).count(),
              std::chrono::duration<double>(written - computed).count(), bytes, usage.ru_maxrss);
  return 0;
}
