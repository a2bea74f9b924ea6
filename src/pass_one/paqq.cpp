#include "pass_one/paqq.hpp"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "core/signed_projection.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "records/listing.hpp"
#include "records/record_io.hpp"

namespace spme {
namespace {

constexpr int max_orbits = 99;
// Pass one's ten operators lead the vocabulary's listing order; Y3 (second
// combination, mu = 1) comes before Y2 (first combination, mu = 2).
constexpr std::size_t operator_count = 10;
using Operator = BatchOperator;
constexpr std::string_view den = "/2 ";

struct Tables {
  std::array<Orbit, max_orbits> orbits;
  std::array<PreparedOrbit, max_orbits> prepared;
  std::array<double, max_orbits> projections{};
  std::array<double, max_orbits> orbit_values{};
  // The gathered lists of the current set, indexed by Operator.
  std::array<std::vector<Entry>, operator_count> lists;
};

// The record layouts, parsed at the first use rather than at the start of
// every process: most commands never read or write these records.
struct PassFormats {
  Format header{"(6I2)"};
  Format orbit{"(7(2X,4I2))"};
  Format orbit_value{"(7F10.5)"};
  Format echo{"(7(I2,2I1,I3,A3),2X)"};
  Format listing{"(4(2I2,E13.6),A2,I2)"};
  Format projection{"(18F4.1)"};
  Format orbit_value_echo{"(6F12.8)"};
};

const PassFormats& formats() {
  static const PassFormats parsed;
  return parsed;
}

int set_size(int count) { return count > 0 ? count : 0; }

void read_orbits(Tables& tables, int n) {
  std::vector<Place> places;
  places.reserve(static_cast<std::size_t>(4 * n));
  for (int i = 0; i < n; ++i) {
    Orbit& orbit = tables.orbits[static_cast<std::size_t>(i)];
    places.insert(places.end(), {&orbit.n, &orbit.l, &orbit.jh, &orbit.mh});
  }
  read_records(1, formats().orbit, places);
}

void write_echo(const Tables& tables, int n) {
  std::vector<Value> values;
  values.reserve(static_cast<std::size_t>(5 * n));
  for (int i = 0; i < n; ++i) {
    const Orbit& orbit = tables.orbits[static_cast<std::size_t>(i)];
    // 2m written as a fraction over 2.
    values.insert(values.end(), {orbit.n, orbit.l, orbit.jh, 2 * orbit.mh - 1, den});
  }
  write_records(2, formats().echo, values);
}

void write_reals(int unit, const Format& format, const std::array<double, max_orbits>& reals, int n) {
  std::vector<Value> values(reals.begin(), reals.begin() + n);
  write_records(unit, format, values);
}

// Computes the elements of every pair (row I, column J <= I), row by row,
// and gathers each into its operator's list as it comes. Each list so holds
// its elements in the row-major order of the lower triangle, exactly as if
// the ten matrices were filled first and gathered afterwards; the matrices
// are not kept. (Written once and read back once, ten 99 x 99 tables of
// doubles cost a fifth of the time of pass one in cache misses.)
void compute_and_gather(Tables& tables, int n, bool radial_phase, bool sx_only) {
  for (std::vector<Entry>& list : tables.lists) list.clear();
  const auto gather = [&](Operator op, int i, int j, double x) {
    if (is_listed(x, pass_one_threshold)) tables.lists[index_of(op)].push_back({i, j, x});
  };
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    tables.prepared[i] = prepare(tables.orbits[i]);
  }

  for (int i = 1; i <= n; ++i) {
    const Orbit& row_orbit = tables.orbits[static_cast<std::size_t>(i - 1)];
    // The signed projection m (-1)^(l - m - 1/2) of every orbit.
    tables.projections[static_cast<std::size_t>(i - 1)] = signed_projection(row_orbit);
    const PreparedOrbit& row = tables.prepared[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= i; ++j) {
      const PreparedOrbit& column = tables.prepared[static_cast<std::size_t>(j - 1)];
      const QuadrupoleElements q = quadrupole_elements(row, column, radial_phase);
      gather(Operator::y0, i, j, q.y0);
      gather(Operator::y1, i, j, q.y1);
      gather(Operator::y3, i, j, q.y3);
      gather(Operator::y2, i, j, q.y2);
      gather(Operator::y4, i, j, q.y4);
      // Most pairs are of two shells, which have no such element.
      if (!same_shell(row, column)) continue;
      const AngularSpinElements a = angular_spin_elements(row, column, sx_only);
      gather(Operator::jx, i, j, a.jx);
      gather(Operator::jy, i, j, a.jy);
      gather(Operator::sx, i, j, a.sx);
      if (!sx_only) {
        gather(Operator::sy, i, j, a.sy);
        gather(Operator::sz, i, j, a.sz);
      }
    }
  }
}

}  // namespace

void paqq() {
  auto tables = std::make_unique<Tables>();
  std::array<int, 4> counts{};
  int phase_flag = 0;
  int spin_extent_flag = 0;
  read_records(1, formats().header, {&counts[0], &counts[1], &counts[2], &counts[3], &phase_flag, &spin_extent_flag});
  const bool radial_phase = phase_flag == 1;
  const bool sx_only = spin_extent_flag == 1;

  for (const int count : counts) {
    const int n = set_size(count);
    read_orbits(*tables, n);
    write_echo(*tables, n);
    compute_and_gather(*tables, n, radial_phase, sx_only);
    const auto write = [&](bool after_projections) {
      for (const BatchOperatorInfo& op : batch_operators) {
        if (op.pass != 1 || op.after_projections != after_projections || (sx_only && op.spin_extent)) continue;
        write_listing(2, formats().listing, op.label, tables->lists[index_of(op.id)]);
      }
    };
    write(false);
    write_reals(2, formats().projection, tables->projections, n);
    write(true);

    std::vector<Place> places;
    for (int i = 0; i < n; ++i) places.push_back(&tables->orbit_values[static_cast<std::size_t>(i)]);
    read_records(1, formats().orbit_value, places);
    write_reals(2, formats().orbit_value_echo, tables->orbit_values, n);
  }
}

}  // namespace spme
