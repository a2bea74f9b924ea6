/*
 * Cuts one listing record into fields by walking its format with a FieldCutter, then turns the cut
 * text into four entries, a label and a counter through a RecordParser. Each field is padded to
 * its full width before parsing, and every malformed field throws a RecordError that names the
 * file, the record number, the field's columns and the format.
 */
#include "records/listing_record.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "records/fields.hpp"
#include "records/walk.hpp"

namespace spme {
namespace {

// The listing formats take exactly fourteen values on one record.
constexpr std::size_t values_per_record = 3 * ListingRecord::entries_per_record + 2;

// One data field as cut: the format item that edits it, its first column (1-based) and its text,
// which points into the cutter's own strings.
struct CutField {
  const FormatItem* item = nullptr;
  int first_column = 0;
  std::string_view text;
};

// Cuts the fields of one record in the order the format edits them; columns
// past the end of the record read as blanks, as in any read.
class FieldCutter {
 public:
  explicit FieldCutter(std::string_view record) : record_(record) {}

  // `index` is the value's position in the walk: row, column and value of entry k at 3k to 3k+2,
  // then the label and the counter. A record of 69 columns that is cut for the label field at
  // column 69 with width 2 yields its last character followed by one blank.
  void field(const FormatItem& item, std::size_t index) {
    const auto start = static_cast<std::size_t>(column_ - 1);
    const auto width = static_cast<std::size_t>(item.width);
    std::string& text = texts_[index];
    text.assign(width, ' ');
    if (start < record_.size()) {
      const std::string_view present = record_.substr(start, width);
      text.replace(0, present.size(), present);
    }
    // The view refers to texts_[index], so it stays valid only while this cutter lives.
    fields_[index] = {&item, column_, text};
    column_ += item.width;
  }
  void skip(int columns) { column_ += columns; }
  void literal(std::string_view text) { column_ += static_cast<int>(text.size()); }
  // A listing format that needed a second record would have its fourteen values spread over two
  // records, which this parser cannot handle.
  void next_record() { throw std::logic_error("a listing format takes one record per call"); }

  const std::array<CutField, values_per_record>& fields() const { return fields_; }

 private:
  std::string_view record_;
  int column_ = 1;
  std::array<std::string, values_per_record> texts_{};
  std::array<CutField, values_per_record> fields_{};
};

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // A field made only of blanks trims to empty.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The words the writer puts in a value field for a value that is not finite.
std::optional<double> parse_non_finite(std::string_view field) {
  const std::string_view word = trimmed(field);
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (word == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (word == "Infinity" || word == "Inf") return infinity;
  if (word == "-Infinity" || word == "-Inf") return -infinity;
  return std::nullopt;
}

bool all_asterisks(std::string_view field) { return field.find_first_not_of('*') == std::string_view::npos; }

class RecordParser {
 public:
  RecordParser(const Format& format, const std::string& file, long record_number)
      : format_(format), file_(file), record_number_(record_number) {}

  int integer(const CutField& field) const {
    if (auto value = parse_integer(field.text)) return *value;
    malformed(field, "integer");
  }

  // The decimals of the edit descriptor go to parse_real; the words for values that are not finite
  // are tried only after a numeric parse fails.
  double real(const CutField& field) const {
    if (auto value = parse_real(field.text, field.item->decimals)) return *value;
    if (auto value = parse_non_finite(field.text)) return *value;
    malformed(field, "real");
  }

  static Columns columns_of(const CutField& field) {
    return {field.first_column, field.first_column + field.item->width - 1};
  }

 private:
  // Throws a RecordError whose columns and format point at the bad field.
  [[noreturn]] void malformed(const CutField& field, const char* kind) const {
    const std::string format(format_.text());
    throw RecordError(file_, record_number_, columns_of(field), format,
                      std::string("malformed ") + kind + " field " + quoted_field(field.text) + " under " + format);
  }

  const Format& format_;
  const std::string& file_;
  long record_number_;
};

}  // namespace

ListingRecord parse_listing_record(const Format& format, std::string_view record, const std::string& file,
                                   long record_number) {
  FieldCutter cutter(record);
  walk_format(format, values_per_record, cutter);
  const auto& fields = cutter.fields();
  const RecordParser parser(format, file, record_number);

  ListingRecord parsed;
  for (std::size_t k = 0; k < ListingRecord::entries_per_record; ++k) {
    const CutField& row = fields[3 * k];
    const CutField& column = fields[3 * k + 1];
    const CutField& value = fields[3 * k + 2];
    // With "(4(2I2,E13.6),A2,I2)", entry 0 uses columns 1–2, 3–4 and 5–17, so its entry columns
    // run from 1 to 17.
    parsed.entries[k] = {parser.integer(row), parser.integer(column), parser.real(value)};
    parsed.entry_columns[k] = {row.first_column, RecordParser::columns_of(value).last};
    parsed.value_texts[k] = std::string(value.text);
  }
  const CutField& label = fields[3 * ListingRecord::entries_per_record];
  parsed.label = std::string(label.text);
  parsed.label_columns = RecordParser::columns_of(label);
  const CutField& counter = fields[3 * ListingRecord::entries_per_record + 1];
  parsed.counter_columns = RecordParser::columns_of(counter);
  // A counter too large for its width is written as asterisks; it is then left empty so the reader
  // can accept it when the counter has outgrown its columns.
  if (!all_asterisks(counter.text)) parsed.counter = parser.integer(counter);
  return parsed;
}

}  // namespace spme
