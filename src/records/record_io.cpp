/*
 * Moves values between records and memory by walking a format with a visitor. RecordReader cuts
 * each field from the current record of an input unit and parses it into an int or double place.
 * RecordWriter renders values into a reused buffer and hands each finished record to an output
 * unit. Both keep a 1-based current column that walk_format advances through field, skip and
 * literal, and reset through next_record.
 */
#include "records/record_io.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "records/fields.hpp"
#include "records/record_error.hpp"
#include "records/units.hpp"
#include "records/walk.hpp"

namespace spme {
namespace {

// The default branch covers F, E and D.
const char* field_kind(Edit edit) {
  switch (edit) {
    case Edit::I:
      return "integer";
    case Edit::A:
      return "text";
    default:
      return "real";
  }
}

class RecordReader {
 public:
  RecordReader(InputUnit& unit, const Format& format, std::span<const Place> places)
      : unit_(unit), format_(format), places_(places) {
    // The first record is taken here, so the walk's first field has columns to read. An empty unit
    // throws before any value is stored.
    next_record();
  }

  void field(const FormatItem& item, std::size_t index) {
    const std::string_view text = columns(item.width);
    const Place& place = places_[index];
    bool parsed = false;
    if (item.edit == Edit::I) {
      int* const* target = std::get_if<int*>(&place);
      // A mismatch between descriptor and place is a program error, not a data error.
      if (target == nullptr) throw std::logic_error("an integer descriptor needs an int place");
      if (auto value = parse_integer(text)) {
        **target = *value;
        parsed = true;
      }
    } else if (item.edit != Edit::A) {
      double* const* target = std::get_if<double*>(&place);
      if (target == nullptr) throw std::logic_error("a real descriptor needs a double place");
      if (auto value = parse_real(text, item.decimals)) {
        **target = *value;
        parsed = true;
      }
    } else {
      throw std::logic_error("text fields are never read");
    }
    if (!parsed) {
      // The reported columns span the whole field. For example, column 5 with width 4 reports
      // columns 5-8.
      throw RecordError(unit_.name(), unit_.record_number(), {column_, column_ + item.width - 1},
                        std::string(format_.text()),
                        std::string("malformed ") + field_kind(item.edit) + " field " + quoted_field(text) + " under " +
                            std::string(format_.text()));
    }
    column_ += item.width;
  }

  void skip(int columns) { column_ += columns; }
  // Reading does not compare a literal with the record; it only moves past its columns.
  void literal(std::string_view text) { column_ += static_cast<int>(text.size()); }

  void next_record() {
    if (!unit_.next_record(record_)) {
      // The record wanted is one past the last one taken, so the message names the missing record.
      throw RecordError(unit_.name(), unit_.record_number() + 1, {}, std::string(format_.text()),
                        "end of file while a record was needed under " + std::string(format_.text()));
    }
    column_ = 1;
  }

 private:
  // The `width` columns from the current one; columns past the end of the
  // record read as blanks.
  std::string_view columns(int width) {
    const auto start = static_cast<std::size_t>(column_ - 1);
    const auto w = static_cast<std::size_t>(width);
    // Example: a 6-column record at column 5, width 4. Since 4 + 4 > 6, the two columns that exist
    // are copied into four blanks. A start beyond the record gives all blanks. The view into
    // padded_ lasts until the next call.
    if (start + w <= record_.size()) return std::string_view(record_).substr(start, w);
    padded_.assign(w, ' ');
    if (start < record_.size()) padded_.replace(0, record_.size() - start, record_, start);
    return padded_;
  }

  InputUnit& unit_;
  const Format& format_;
  std::span<const Place> places_;
  std::string record_;
  std::string padded_;
  int column_ = 1;
};

class RecordWriter {
 public:
  // The record is assembled in `storage`, which only ever grows: reusing it
  // spares an allocation per record (a run writes some 8,000), and the
  // fields are rendered straight into it.
  RecordWriter(OutputUnit& unit, std::span<const Value> values, std::string& storage)
      : unit_(unit), values_(values), storage_(storage) {}

  void field(const FormatItem& item, std::size_t index) {
    char* const at = room(static_cast<std::size_t>(item.width));
    const Value& value = values_[index];
    switch (item.edit) {
      case Edit::I:
        // std::get throws std::bad_variant_access when the value's kind does not match the
        // descriptor.
        render_integer(at, std::get<int>(value), item.width);
        break;
      case Edit::F:
        render_fixed(at, std::get<double>(value), item.width, item.decimals);
        break;
      case Edit::E:
      case Edit::D:
        render_exponent(at, std::get<double>(value), item.width, item.decimals, item.edit == Edit::E ? 'E' : 'D');
        break;
      case Edit::A:
        render_text(at, std::get<std::string_view>(value), item.width);
        break;
    }
    column_ += item.width;
  }

  void skip(int columns) { column_ += columns; }

  void literal(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    column_ += static_cast<int>(text.size());
  }

  void next_record() {
    // Only length_ bytes belong to this record; storage_ beyond that is slack.
    unit_.write_record(std::string_view(storage_.data(), length_));
    length_ = 0;
    column_ = 1;
  }

 private:
  // Room for `width` characters from the current column. Columns passed over
  // by nX become blanks only once something follows.
  char* room(std::size_t width) {
    const auto start = static_cast<std::size_t>(column_ - 1);
    // The buffer grows to twice what is needed. For example, needing 23 bytes in 20 gives 46. It
    // never shrinks.
    if (storage_.size() < start + width) storage_.resize(2 * (start + width));
    // Since column_ never falls below length_, this blanks only columns skipped by nX. For
    // example, after 4 columns, 2X and then I2 blanks columns 5-6.
    std::fill(storage_.data() + length_, storage_.data() + start, ' ');
    length_ = start + width;
    return storage_.data() + start;
  }

  OutputUnit& unit_;
  std::span<const Value> values_;
  std::string& storage_;
  std::size_t length_ = 0;  // of the record so far
  int column_ = 1;
};

}  // namespace

void read_records(int unit, const Format& format, std::span<const Place> places) {
  RecordReader reader(units().input(unit), format, places);
  // Reading stops without taking another record, so the rest of the last record is dropped and the
  // next read starts on a fresh record.
  walk_format(format, places.size(), reader);
}

void read_records(int unit, const Format& format, std::initializer_list<Place> places) {
  read_records(unit, format, std::span<const Place>(places.begin(), places.size()));
}

void write_records(int unit, const Format& format, std::span<const Value> values) {
  // The buffer is shared by every write on this thread.
  thread_local std::string storage;
  RecordWriter writer(units().output(unit), values, storage);
  walk_format(format, values.size(), writer);
  // The walk never ends the final record, so it is written here. Every call therefore writes at
  // least one record.
  writer.next_record();
}

void write_records(int unit, const Format& format, std::initializer_list<Value> values) {
  write_records(unit, format, std::span<const Value>(values.begin(), values.size()));
}

}  // namespace spme
