#include "pass_two/r2mat.hpp"

#include <array>
#include <vector>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "pass_two/r_squared.hpp"
#include "records/listing.hpp"
#include "records/record_io.hpp"

namespace spme {
namespace {

constexpr int max_orbits = 99;

// The record layouts, parsed at the first use rather than at the start of
// every process: most commands never read or write these records.
struct PassFormats {
  Format header{"(5I2)"};
  Format orbit{"(7(2X,4I2))"};
  Format listing{"(4(2I2,D13.6),A1,I3)"};
};

const PassFormats& formats() {
  static const PassFormats parsed;
  return parsed;
}

}  // namespace

void r2mat() {
  // Only n and l matter here; jh and mh are read because the records hold them.
  std::array<Orbit, max_orbits> orbits{};

  std::array<int, 4> counts{};
  int phase_flag = 0;
  read_records(1, formats().header, {&counts[0], &counts[1], &counts[2], &counts[3], &phase_flag});
  const bool radial_phase = phase_flag == 1;

  for (const int n : counts) {
    // An empty set has no record in this deck.
    if (n <= 0) continue;
    std::vector<Place> places;
    places.reserve(static_cast<std::size_t>(4 * n));
    for (int i = 0; i < n; ++i) {
      Orbit& orbit = orbits[static_cast<std::size_t>(i)];
      places.insert(places.end(), {&orbit.n, &orbit.l, &orbit.jh, &orbit.mh});
    }
    read_records(1, formats().orbit, places);

    // Element (row, column) of rsq. Each is gathered as soon as it is
    // computed, in the row-major order of the lower triangle, which gives
    // the lists that storing the whole triangle first and then gathering it
    // gave; no table is kept.
    // The element depends only on n and l of the two orbits, and successive
    // columns of a row often share them (the projections of one j, the two
    // j of one l): the element of the column before is taken again then,
    // unless radelm writes messages of gam for it (n < 1 or l < 0), which
    // it does at every call.
    const Orbit* previous_row = nullptr;
    const Orbit* previous_column = nullptr;
    double previous = 0.0;
    const auto element = [&](int row, int column) {
      const Orbit& a = orbits[static_cast<std::size_t>(row - 1)];
      const Orbit& b = orbits[static_cast<std::size_t>(column - 1)];
      const bool quiet = a.n >= 1 && a.l >= 0 && b.n >= 1 && b.l >= 0;
      if (quiet && previous_row == &a && previous_column->n == b.n && previous_column->l == b.l) {
        previous_column = &b;
        return previous;
      }
      const double r = r_squared_element({a.n - 1, a.l}, {b.n - 1, b.l}, radial_phase);
      previous_row = &a;
      previous_column = &b;
      previous = r;
      return r;
    };
    write_listing(3, formats().listing, label_of(BatchOperator::r),
                  gather_lower_triangle(n, batch_threshold(BatchOperator::r), element));
  }
}

}  // namespace spme
