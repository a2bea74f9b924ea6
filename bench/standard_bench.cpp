// The engine of the standard operators alone, as spme.matrix asks it: one
// component of one operator on the oscillator basis N <= K with every m (the
// notation "N<=K" in the m-scheme), exact values, no threshold. Times
// REPEATS calls in this process, the first with the engine's remembered
// tables still empty, and prints: K, states, elements, then the seconds of
// each call. bench/python_wall.sh runs it against spme.matrix.
//
// Usage: standard_bench K OPERATOR MU THREADS REPEATS

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basis/basis.hpp"
#include "elements/standard_engine.hpp"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: standard_bench K OPERATOR MU THREADS REPEATS\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const std::string notation = std::string("N<=") + argv[1];
  const std::vector<spme::Orbit> basis = spme::parse_basis_notation(notation, spme::Projections::all);
  std::string error;
  const auto op = spme::parse_standard_operator(argv[2], error);
  if (!op) {
    std::fprintf(stderr, "standard_bench: %s\n", error.c_str());
    return 2;
  }
  spme::StandardRequest request;
  request.scheme = spme::Scheme::m;
  request.operators = {*op};
  if (spme::has_components(*op)) request.component = std::atoi(argv[3]);
  request.threads = std::atoi(argv[4]);
  const int repeats = std::atoi(argv[5]);
  std::string seconds;
  std::size_t elements = 0;
  for (int k = 0; k < repeats; ++k) {
    const auto start = Clock::now();
    const std::vector<spme::ComputedOperator> computed = spme::compute_standard_elements(basis, request);
    seconds.append(" ").append(std::to_string(std::chrono::duration<double>(Clock::now() - start).count()));
    elements = computed.at(0).elements.size();
  }
  std::printf("%s %zu %zu%s\n", argv[1], basis.size(), elements, seconds.c_str());
  return 0;
}
