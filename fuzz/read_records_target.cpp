#include "read_records_target.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "check.hpp"
#include "records/record_error.hpp"
#include "records/record_io.hpp"
#include "records/units.hpp"

namespace spme::fuzzing {
namespace {

// Records in `deck` as the record rules count them: one per line feed, and
// one more for a last line that no line feed ends.
long records_in(std::string_view deck) {
  const long line_feeds = static_cast<long>(std::count(deck.begin(), deck.end(), '\n'));
  return line_feeds + ((!deck.empty() && deck.back() != '\n') ? 1 : 0);
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Whatever a failed read reports must point into the deck: the end of file
// one record past the last, a malformed field at a record that exists and at
// whole field columns within the format's reach.
void check_failure(const RecordError& failure, const ReadTarget& target, long records, long taken,
                   long records_per_call) {
  require(failure.file() == "tamu.dat", "a failed read names its deck");
  if (starts_with(failure.problem(), "end of file")) {
    require(failure.record() == records + 1, "end of file is reported one record past the last");
    require(failure.columns().first == 0, "end of file names no columns");
    return;
  }
  require(starts_with(failure.problem(), "malformed "), "a failed read is an end of file or a malformed field");
  require(failure.record() > taken && failure.record() <= taken + records_per_call && failure.record() <= records,
          "a malformed field lies in a record of this call");
  const Columns columns = failure.columns();
  require(columns.first >= 1 && columns.last - columns.first + 1 == target.field_width,
          "a malformed field is reported with its own columns");
  require(columns.last <= 70, "no deck format reaches beyond column 70");
}

}  // namespace

int fuzz_read_records(const ReadTarget& target, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int count = (data[0] | data[1] << 8) % (target.max_values + 1);
  const std::string_view deck(reinterpret_cast<const char*>(data + 2), size - 2);
  const Format format(target.format);

  std::vector<int> integers(static_cast<std::size_t>(count));
  std::vector<double> reals(static_cast<std::size_t>(count));
  std::vector<Place> places;
  for (int i = 0; i < count; ++i) {
    if (target.reals)
      places.emplace_back(&reals[static_cast<std::size_t>(i)]);
    else
      places.emplace_back(&integers[static_cast<std::size_t>(i)]);
  }
  // An empty list still takes one record; otherwise one record per
  // values_per_record values.
  const long records_per_call = count == 0 ? 1 : (count + target.values_per_record - 1) / target.values_per_record;
  const long records = records_in(deck);

  UnitTable& table = units();
  table.open_input(1, InputUnit::from_memory("tamu.dat", deck));
  long taken = 0;
  for (;;) {
    try {
      read_records(1, format, places);
    } catch (const RecordError& failure) {
      check_failure(failure, target, records, taken, records_per_call);
      break;
    }
    taken += records_per_call;
    require(table.input(1).record_number() == taken, "a call takes the records its list needs");
    for (int value : integers) require(value >= -9 && value <= 99, "a two-column integer lies in -9..99");
    for (double value : reals) require(!std::isnan(value), "no real field reads as not-a-number");
  }
  table.close_all();
  return 0;
}

}  // namespace spme::fuzzing
