// Micro benchmarks of the numerical routines and the record layer.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "algebra/cleb.hpp"
#include "algebra/gam.hpp"
#include "algebra/radelm.hpp"
#include "records/fields.hpp"
#include "records/format.hpp"
#include "records/record_io.hpp"
#include "records/units.hpp"

namespace {

// m1 + m2 != m: the first selection rule returns zero.
void cleb_selection_exit(benchmark::State& state) {
  double j1 = 3.5, m1 = 1.5, j2 = 2.5, m2 = 0.5, j = 2.0, m = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(j1);
    benchmark::DoNotOptimize(spme::cleb(j1, m1, j2, m2, j, m));
  }
}
BENCHMARK(cleb_selection_exit);

// The calls of the spin block: spin 1/2 first, the orbit l second, over the
// orbits of the l = 3 shell.
void cleb_spin_half(benchmark::State& state) {
  constexpr double l = 3.0;
  constexpr std::array<double, 2> js = {3.5, 2.5};
  constexpr std::array<double, 4> ms = {3.5, 2.5, 1.5, 0.5};
  std::size_t k = 0;
  for (auto _ : state) {
    const double j = js[k % js.size()];
    const double m = ms[(k / js.size()) % ms.size()];
    ++k;
    benchmark::DoNotOptimize(spme::cleb(0.5, 0.5, l, m - 0.5, j, m));
    benchmark::DoNotOptimize(spme::cleb(0.5, -0.5, l, m + 0.5, j, m));
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(cleb_spin_half);

void gam_integer(benchmark::State& state) {
  double x = 9.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(spme::gam(x));
  }
}
BENCHMARK(gam_integer);

void gam_half_integer(benchmark::State& state) {
  double x = 9.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(spme::gam(x));
  }
}
BENCHMARK(gam_half_integer);

// <2d | r^2 | 2d> and <2d | r^2 | 1g>: n counted from 0.
void radelm_diagonal(benchmark::State& state) {
  int n = 1, l = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(spme::radelm(2, n, l, n, l));
  }
}
BENCHMARK(radelm_diagonal);

void radelm_off_diagonal(benchmark::State& state) {
  int n1 = 1, l1 = 2, n2 = 0, l2 = 4;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n1);
    benchmark::DoNotOptimize(spme::radelm(2, n1, l1, n2, l2));
  }
}
BENCHMARK(radelm_off_diagonal);

// Values as the listings hold them: matrix elements of a few magnitudes.
constexpr std::array<double, 8> listed_values = {0.31539156543271374,  -0.22301551464696893,   1.8426354638471234,
                                                 3.4999999999999996,   -0.0070710678118654755, 12.499999999999998,
                                                 4.08248290463863e-11, -0.57735026918962573};

void render_exponent_field(benchmark::State& state, char letter) {
  std::string out;
  std::size_t k = 0;
  for (auto _ : state) {
    out.clear();
    spme::render_exponent(out, listed_values[k++ % listed_values.size()], 13, 6, letter);
    benchmark::DoNotOptimize(out.data());
  }
}
void render_E13_6(benchmark::State& state) { render_exponent_field(state, 'E'); }
void render_D13_6(benchmark::State& state) { render_exponent_field(state, 'D'); }
BENCHMARK(render_E13_6);
BENCHMARK(render_D13_6);

// One full orbit record of a deck, seven orbits, read under (7(2X,4I2)).
void parse_orbit_record(benchmark::State& state) {
  const spme::Format format{"(7(2X,4I2))"};
  const std::string record = "   1 3 4 4   1 3 4 3   1 3 4 2   1 3 4 1   1 3 3 3   1 3 3 2   1 3 3 1\n";
  constexpr int records = 1000;
  std::string deck;
  for (int r = 0; r < records; ++r) deck += record;
  std::array<int, 28> fields{};
  std::array<spme::Place, 28> places;
  for (std::size_t k = 0; k < places.size(); ++k) places[k] = &fields[k];

  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      spme::units().open_input(1, spme::InputUnit::from_memory("tamu.dat", deck));
      left = records;
    }
    spme::read_records(1, format, places);
    --left;
    benchmark::DoNotOptimize(fields.data());
  }
  spme::units().close(1);
}
BENCHMARK(parse_orbit_record);

}  // namespace
