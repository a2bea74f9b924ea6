#include "records/listing_reader.hpp"

#include "core/operators.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "records/format.hpp"
#include "records/listing_record.hpp"
#include "records/record_error.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

constexpr std::size_t listing_columns = 72;
// The label of a listing record starts here in both variants.
constexpr std::size_t label_column = 69;

constexpr std::string_view gamma_message = " ARGUMENT IS NOT PROPER.  X = ";
constexpr std::size_t gamma_message_columns = 40;

// The two listing variants: record format and the widths of label and counter.
struct Variant {
  const Format& format;
  std::size_t label_width;
  int counter_width;
};

const Variant& pass_one_variant() {
  static const Format format{"(4(2I2,E13.6),A2,I2)"};
  static const Variant variant{format, 2, 2};
  return variant;
}

const Variant& pass_two_variant() {
  static const Format format{"(4(2I2,D13.6),A1,I3)"};
  static const Variant variant{format, 1, 3};
  return variant;
}

std::string set_name(int set) { return "set " + std::to_string(set); }

// The records of a unit with one record of look-ahead, since a section ends
// only where a record of the next one begins.
class RecordCursor {
 public:
  explicit RecordCursor(InputUnit& unit) : unit_(unit) {}

  // The next record, or nothing at end of file; it stays the next record.
  const std::string* peek() {
    if (!peeked_) {
      at_end_ = !unit_.next_record(record_);
      peeked_ = true;
    }
    return at_end_ ? nullptr : &record_;
  }
  // Takes the next record; `needed_for` names what it should hold in the
  // diagnostic for an early end of file.
  const std::string& take(const std::string& needed_for) {
    if (peek() == nullptr) fail({}, "end of file while a record was needed for " + needed_for);
    peeked_ = false;
    return record_;
  }
  const std::string& file() const { return unit_.name(); }
  // Number of the record last peeked or taken.
  long number() const { return at_end_ ? unit_.record_number() + 1 : unit_.record_number(); }

  // Fails on the record last peeked or taken.
  [[noreturn]] void fail(Columns columns, const std::string& problem) const {
    throw RecordError(unit_.name(), number(), columns, "", problem);
  }

 private:
  InputUnit& unit_;
  std::string record_;
  bool peeked_ = false;
  bool at_end_ = false;
};

// Lengths of the records that write n values, `per_record` to a record of
// `columns` columns each: one empty record when there is no value.
std::vector<std::size_t> section_lengths(int n, int per_record, int columns) {
  if (n <= 0) return {0};
  std::vector<std::size_t> lengths;
  for (int left = n; left > 0; left -= per_record)
    lengths.push_back(static_cast<std::size_t>(std::min(left, per_record) * columns));
  return lengths;
}

void read_plain_section(RecordCursor& cursor, const std::string& what, int n, int per_record, int columns) {
  for (const std::size_t expected : section_lengths(n, per_record, columns)) {
    const std::string& record = cursor.take(what);
    if (record.size() != expected)
      cursor.fail({}, what + ": record of " + std::to_string(record.size()) + " columns where " +
                          std::to_string(expected) + " were expected");
  }
}

// The three lines the Gamma function writes for an argument it rejects.
void skip_gamma_messages(RecordCursor& cursor) {
  for (const std::string* record = cursor.peek();
       record != nullptr && record->size() == gamma_message_columns && record->starts_with(gamma_message);
       record = cursor.peek()) {
    cursor.take("");
    for (int line = 0; line < 2; ++line) {
      if (!cursor.take("the message of the Gamma function").empty())
        cursor.fail({}, "the message of the Gamma function is not followed by two empty records");
    }
  }
}

// The label of a listing record, or empty when `record` cannot be one.
std::string_view label_of(const std::string* record, const Variant& variant) {
  if (record == nullptr || record->size() < label_column - 1 + variant.label_width) return {};
  return std::string_view(*record).substr(label_column - 1, variant.label_width);
}

// The smallest counter that no longer fits `width` columns.
int counter_limit(int width) {
  int limit = 1;
  for (int digit = 0; digit < width; ++digit) limit *= 10;
  return limit;
}

bool is_fill(const Entry& entry) { return entry.row == 0 && entry.column == 0; }

std::string position_of(const Entry& entry) {
  std::string text(1, '(');
  text += std::to_string(entry.row);
  text += ", ";
  text += std::to_string(entry.column);
  text += ')';
  return text;
}

// Checks one real entry against its set and the entry before it.
void check_entry(const RecordCursor& cursor, const Entry& entry, Columns columns, int orbit_count,
                 const Entry* previous, const std::string& where) {
  const std::string position = position_of(entry);
  if (entry.column < 1 || entry.row < entry.column || entry.row > orbit_count)
    cursor.fail(columns, where + ": entry " + position + " lies outside the lower triangle of " +
                             std::to_string(orbit_count) + " orbits");
  if (previous != nullptr &&
      (entry.row < previous->row || (entry.row == previous->row && entry.column <= previous->column)))
    cursor.fail(columns,
                where + ": entry " + position + " does not follow " + position_of(*previous) + " in row-major order");
}

// Reads one listing from its first record to its final record.
ReadListing read_listing(RecordCursor& cursor, const Variant& variant, int set, int orbit_count) {
  ReadListing listing;
  listing.label = std::string(label_of(cursor.peek(), variant));
  listing.first_record = cursor.number();
  const std::string where = "listing " + listing.label + " of " + set_name(set);
  for (int counter = 1;; ++counter) {
    const std::string& record = cursor.take(where + ", which has no final record");
    if (record.size() != listing_columns)
      cursor.fail({}, where + ": record of " + std::to_string(record.size()) + " columns where " +
                          std::to_string(listing_columns) + " were expected");
    const ListingRecord parsed = parse_listing_record(variant.format, record, cursor.file(), cursor.number());
    if (parsed.label != listing.label)
      cursor.fail(parsed.label_columns,
                  where + " ends without its final record: the next is labelled \"" + parsed.label + "\"");

    const bool fits = counter < counter_limit(variant.counter_width);
    const std::string expected = std::to_string(counter) + " (or 0 on the final record)";
    bool final_record = false;
    if (!parsed.counter) {
      if (fits)
        cursor.fail(parsed.counter_columns,
                    where + ": record counter of asterisks where " + expected + " was expected");
    } else if (*parsed.counter == 0) {
      final_record = true;
    } else if (*parsed.counter != counter) {
      cursor.fail(parsed.counter_columns, where + ": record counter " + std::to_string(*parsed.counter) + " where " +
                                              expected + " was expected");
    }

    bool fill_seen = false;
    for (std::size_t k = 0; k < ListingRecord::entries_per_record; ++k) {
      const Entry& entry = parsed.entries[k];
      const Columns columns = parsed.entry_columns[k];
      if (is_fill(entry)) {
        if (!final_record) cursor.fail(columns, where + ": fill entry in a record that is not final");
        if (k == 0) cursor.fail(columns, where + ": final record without an entry");
        if (entry.value != 0.0 || std::signbit(entry.value))
          cursor.fail(columns, where + ": fill entry whose value is not 0.0");
        fill_seen = true;
        continue;
      }
      if (fill_seen) cursor.fail(columns, where + ": entry after a fill entry");
      check_entry(cursor, entry, columns, orbit_count, listing.entries.empty() ? nullptr : &listing.entries.back(),
                  where);
      listing.entries.push_back(entry);
      listing.value_texts.push_back(parsed.value_texts[k]);
    }
    if (final_record) return listing;
  }
}

// Reads the listings of one section of a pass-one set: each label from
// `labels` at most once and in that order, as long as the next record is a
// listing record.
void read_listings(RecordCursor& cursor, const Variant& variant, std::span<const std::string_view> labels,
                   std::span<const std::string_view> known_labels, SetListings& set) {
  std::size_t next = 0;
  for (;;) {
    const std::string_view label = label_of(cursor.peek(), variant);
    if (std::find(known_labels.begin(), known_labels.end(), label) == known_labels.end()) return;
    const auto at = std::find(labels.begin() + static_cast<std::ptrdiff_t>(next), labels.end(), label);
    const Columns label_columns{static_cast<int>(label_column),
                                static_cast<int>(label_column + variant.label_width - 1)};
    if (set.orbit_count == 0)
      cursor.fail(label_columns, "listing " + std::string(label) + " in " + set_name(set.set) + ", which has no orbit");
    if (at == labels.end())
      cursor.fail(label_columns, "listing " + std::string(label) + " of " + set_name(set.set) +
                                     " out of its place in the order Y0 Y1 Y3 Y2 Y4 JX JY, projection "
                                     "table, SX SY SZ (SY and SZ only when the deck keeps them)");
    next = static_cast<std::size_t>(at - labels.begin()) + 1;
    set.listings.push_back(read_listing(cursor, variant, set.set, set.orbit_count));
  }
}

void expect_end(RecordCursor& cursor, const std::string& after) {
  if (cursor.peek() != nullptr) cursor.fail({}, "record after " + after);
}

ListingFile empty_sets(const ListingShape& shape) {
  ListingFile file;
  for (int s = 0; s < 4; ++s) {
    file[static_cast<std::size_t>(s)].set = s + 1;
    file[static_cast<std::size_t>(s)].orbit_count = std::max(shape.counts[static_cast<std::size_t>(s)], 0);
  }
  return file;
}

}  // namespace

ListingFile read_pass_one_listings(int unit, const ListingShape& shape) {
  RecordCursor cursor(units().input(unit));
  const Variant& variant = pass_one_variant();
  // Pass one's labels in listing order: those before the projection table,
  // those after it (SY and SZ only without the spin-extent flag), and all.
  std::vector<std::string_view> before_projection;
  std::vector<std::string_view> after_projection;
  std::vector<std::string_view> known;
  for (const BatchOperatorInfo& op : batch_operators) {
    if (op.pass != 1) continue;
    known.push_back(op.label);
    if (!op.after_projections) before_projection.push_back(op.label);
    else if (!(shape.sx_only && op.spin_extent)) after_projection.push_back(op.label);
  }
  ListingFile file = empty_sets(shape);
  for (SetListings& set : file) {
    const int n = set.orbit_count;
    read_plain_section(cursor, "the orbit echo of " + set_name(set.set), n, 7, 10);
    skip_gamma_messages(cursor);
    read_listings(cursor, variant, before_projection, known, set);
    read_plain_section(cursor, "the projection table of " + set_name(set.set), n, 18, 4);
    read_listings(cursor, variant, after_projection, known, set);
    read_plain_section(cursor, "the orbit values of " + set_name(set.set), n, 6, 12);
  }
  expect_end(cursor, "the orbit values of set 4");
  return file;
}

ListingFile read_pass_two_listings(int unit, const ListingShape& shape) {
  RecordCursor cursor(units().input(unit));
  const Variant& variant = pass_two_variant();
  ListingFile file = empty_sets(shape);
  for (SetListings& set : file) {
    // At most one listing per set with orbits, none for the others.
    if (set.orbit_count > 0 && label_of(cursor.peek(), variant) == "R")
      set.listings.push_back(read_listing(cursor, variant, set.set, set.orbit_count));
  }
  expect_end(cursor, "the listings of the sets with orbits");
  return file;
}

}  // namespace spme
