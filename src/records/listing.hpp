#pragma once
// Sparse listings: the non-negligible elements of one operator matrix, four
// (row, column, value) entries to a record, closed by the operator's label
// and a record counter; the final record of a listing carries 0 there.

#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "records/format.hpp"

namespace spme {

struct Entry {
  int row = 0;
  int column = 0;
  double value = 0.0;
};

// Whether an element is listed: its magnitude is not below `threshold`. The
// comparison is strict, and a NaN is never below the threshold, so it is
// kept and shows in the listing.
inline bool is_listed(double x, double threshold) { return !(std::fabs(x) < threshold); }

// The elements (row, column) of the lower triangle of an n-orbit set that
// are listed, row by row: (1,1), (2,1), (2,2), ...
template <class ElementAt>
std::vector<Entry> gather_lower_triangle(int n, double threshold, ElementAt element_at) {
  std::vector<Entry> entries;
  if (n <= 0) return entries;
  entries.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2);
  for (int row = 1; row <= n; ++row) {
    for (int column = 1; column <= row; ++column) {
      const double x = element_at(row, column);
      if (is_listed(x, threshold)) entries.push_back({row, column, x});
    }
  }
  return entries;
}

// Writes ceil(entries.size() / 4) records to `unit` under `format`, which
// takes four entries, the label and the counter: "(4(2I2,E13.6),A2,I2)" in
// pass one, "(4(2I2,D13.6),A1,I3)" in pass two. No entry, no record.
void write_listing(int unit, const Format& format, std::string_view label, std::span<const Entry> entries);

}  // namespace spme
