/*
 * Splits the text into records one call at a time. The read position and line counts are kept
 * between calls, so each record's starting line is known for diagnostics. A line end inside quotes
 * stays in the field and still advances the line count.
 */
#include "compare/csv_records.hpp"

#include "compare/output_error.hpp"

namespace spme {

bool CsvRecords::next(std::vector<std::string>& fields) {
  fields.clear();
  if (at_ >= text_.size()) return false;
  record_line_ = next_line_;
  const auto fail = [&](const std::string& problem) { throw OutputError(file_, record_line_, problem); };
  std::string* field = &fields.emplace_back();
  while (at_ < text_.size()) {
    const char c = text_[at_];
    // A lone '\r' not followed by '\n' is kept as field text.
    if (c == '\n' || (c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n')) {
      at_ += c == '\r' ? 2 : 1;
      ++next_line_;
      return true;
    }
    ++at_;
    if (c == ',') {
      field = &fields.emplace_back();
    } else if (c == '"' && field->empty()) {
      // A quoted field, to its closing quote; "" stands for one quote.
      for (;;) {
        // The error names the line where the record starts.
        if (at_ >= text_.size()) fail("a quoted field without its closing quote");
        const char q = text_[at_++];
        if (q == '"') {
          if (at_ < text_.size() && text_[at_] == '"') {
            field->push_back('"');
            ++at_;
            continue;
          }
          break;
        }
        if (q == '\n') ++next_line_;
        field->push_back(q);
      }
      if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_[at_] != '\r')
        fail("text after the closing quote of a field");
    } else {
      field->push_back(c);
    }
  }
  // A text ending in a line end gives no further empty record, because the check at the top ends
  // the text first.
  return true;  // the last record, without a line end
}

}  // namespace spme
