#pragma once
// Sparse listings: the non-negligible elements of one operator matrix, four
// (row, column, value) entries to a record, closed by the operator's label
// and a record counter; the final record of a listing carries 0 there.

#include <span>
#include <string_view>

#include "records/format.hpp"

namespace spme {

struct Entry {
  int row = 0;
  int column = 0;
  double value = 0.0;
};

// Writes ceil(entries.size() / 4) records to `unit` under `format`, which
// takes four entries, the label and the counter: "(4(2I2,E13.6),A2,I2)" in
// pass one, "(4(2I2,D13.6),A1,I3)" in pass two. No entry, no record.
void write_listing(int unit, const Format& format, std::string_view label,
                   std::span<const Entry> entries);

}  // namespace spme
