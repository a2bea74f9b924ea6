#include "compare/listing_file.hpp"

#include "core/operators.hpp"

#include <memory>
#include <string_view>
#include <vector>

#include "records/unit_scope.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

constexpr std::size_t listing_columns = 72;
constexpr std::size_t echo_columns = 10;  // one orbit of the echo
constexpr std::size_t echo_record = 70;   // seven orbits
// Where the label of a pass-one listing record stands (columns 69-70).
constexpr std::size_t label_offset = 68;
constexpr std::string_view gamma_message = " ARGUMENT IS NOT PROPER.";

// The largest set a row or column field (I2) can name.
constexpr int widest_set = 99;

bool is_gamma_message(const std::string& record) { return record.starts_with(gamma_message); }

bool is_echo_record(const std::string& record) {
  return !record.empty() && record.size() <= echo_record && record.size() % echo_columns == 0 &&
         !is_gamma_message(record);
}

bool is_listing_record(const std::string& record) {
  if (record.size() != listing_columns) return false;
  const std::string_view label = std::string_view(record).substr(label_offset, 2);
  const auto op = batch_operator_by_label(label);
  return op && info_of(*op).pass == 1;
}

// Records taken by a section of n values written `per_record` to a record:
// one empty record when there is none.
std::size_t section_records(int n, int per_record) {
  return n <= 0 ? 1 : static_cast<std::size_t>((n + per_record - 1) / per_record);
}

// The orbit counts of the four sets of a pass-one file, read off the orbit
// echo at the head of each set; the rest of each set is stepped over by its
// kinds of record. Where the file departs from the layout the counts found
// so far stand, and the reader names the record that does not fit.
std::array<int, 4> pass_one_counts(const std::vector<std::string>& records) {
  std::array<int, 4> counts{};
  std::size_t at = 0;
  const auto more = [&] { return at < records.size(); };
  for (int& count : counts) {
    if (!more()) break;
    int n = 0;
    if (!records[at].empty()) {
      // Full records of seven orbits, then at most one shorter one.
      while (more() && is_echo_record(records[at])) {
        n += static_cast<int>(records[at].size() / echo_columns);
        const bool full = records[at].size() == echo_record;
        ++at;
        if (!full) break;
      }
    } else {
      ++at;
    }
    count = n;
    while (more() && is_gamma_message(records[at])) at += 3;
    while (more() && is_listing_record(records[at])) ++at;
    at += section_records(n, 18);  // the projection table
    while (more() && is_listing_record(records[at])) ++at;
    at += section_records(n, 6);  // the orbit values
  }
  return counts;
}

LooseListingFile read_from_unit(std::unique_ptr<InputUnit> first_look, std::unique_ptr<InputUnit> second_look) {
  std::vector<std::string> records;
  for (std::string record; first_look->next_record(record);) records.push_back(record);

  LooseListingFile loose;
  loose.kind = records.empty() || records.front().size() == listing_columns ? DeckKind::pass_two : DeckKind::pass_one;
  if (loose.kind == DeckKind::pass_one) {
    loose.shape.counts = pass_one_counts(records);
  } else {
    loose.shape.counts = {widest_set, widest_set, widest_set, widest_set};
  }
  constexpr int unit = 2;
  units().open_input(unit, std::move(second_look));
  const UnitScope scope(unit);
  loose.file = loose.kind == DeckKind::pass_one ? read_pass_one_listings(unit, loose.shape)
                                                : read_pass_two_listings(unit, loose.shape);
  return loose;
}

}  // namespace

LooseListingFile read_listing_file(const std::string& path) {
  return read_from_unit(InputUnit::open_file(path), InputUnit::open_file(path));
}

LooseListingFile read_listing_bytes(const std::string& name, std::string_view bytes) {
  return read_from_unit(InputUnit::from_memory(name, bytes), InputUnit::from_memory(name, bytes));
}

}  // namespace spme
