#pragma once
// One record of a sparse listing read back: four (row, column, value)
// entries, the operator's label and the record counter, cut from the record
// by walking the listing's own record format.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/format.hpp"
#include "records/listing.hpp"
#include "records/record_error.hpp"

namespace spme {

struct ListingRecord {
  static constexpr std::size_t entries_per_record = 4;

  std::array<Entry, entries_per_record> entries{};
  // Columns of each whole entry (row, column and value fields).
  std::array<Columns, entries_per_record> entry_columns{};
  // The value field of each entry as written (13 columns), for comparisons
  // that tell a difference of bytes from a difference of value, such as
  // "-0.000000E+00" against " 0.000000E+00".
  std::array<std::string, entries_per_record> value_texts{};
  std::string label;
  Columns label_columns{};
  // Empty when the counter field holds asterisks: a counter too large for
  // its columns, as the writer renders it.
  std::optional<int> counter;
  Columns counter_columns{};
};

// Parses `record`, number `record_number` of `file`, under `format`: the
// pass-one "(4(2I2,E13.6),A2,I2)" or the pass-two "(4(2I2,D13.6),A1,I3)".
// A value field may also hold the words the writer uses for values that are
// not finite (NaN, Infinity, -Infinity, Inf, -Inf). Throws RecordError on a
// malformed field, worded like a failed read of a deck.
ListingRecord parse_listing_record(const Format& format, std::string_view record, const std::string& file,
                                   long record_number);

}  // namespace spme
