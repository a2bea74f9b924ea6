#include "pass_two/r2mat.hpp"

#include <array>
#include <memory>
#include <vector>

#include "algebra/parity.hpp"
#include "algebra/radelm.hpp"
#include "records/listing.hpp"
#include "records/record_io.hpp"

namespace spme {
namespace {

constexpr int max_orbits = 99;
// An r-squared element below this magnitude is negligible and not listed.
constexpr double threshold = 1e-7;
constexpr std::string_view ya = "R";

const Format header_format{"(5I2)"};
const Format orbit_format{"(7(2X,4I2))"};
const Format listing_format{"(4(2I2,D13.6),A1,I3)"};

// Only n and l matter here; jh and mh are read because the records hold them.
struct Orbit {
  int n = 0;
  int l = 0;
  int jh = 0;
  int mh = 0;
};

}  // namespace

void r2mat() {
  // rsq(row, column) from 1; the lower triangle of each set is overwritten
  // before it is read.
  auto rsq = std::make_unique<std::array<double, max_orbits * max_orbits>>();
  auto element = [&](int row, int column) -> double& {
    return (*rsq)[static_cast<std::size_t>((row - 1) * max_orbits + (column - 1))];
  };
  std::array<Orbit, max_orbits> orbits{};

  std::array<int, 4> counts{};
  int phase_flag = 0;
  read_records(1, header_format, {&counts[0], &counts[1], &counts[2], &counts[3], &phase_flag});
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
    read_records(1, orbit_format, places);

    for (int i = 1; i <= n; ++i) {
      const Orbit& row = orbits[static_cast<std::size_t>(i - 1)];
      for (int j = 1; j <= i; ++j) {
        const Orbit& column = orbits[static_cast<std::size_t>(j - 1)];
        double r = radelm(2, row.n - 1, row.l, column.n - 1, column.l);
        if (radial_phase) r = parity_sign(static_cast<long long>(row.n - 1) + (column.n - 1)) * r;
        element(i, j) = r;
      }
    }

    write_listing(3, listing_format, ya, gather_lower_triangle(n, threshold, element));
  }
}

}  // namespace spme
