#pragma once
// The records of a CSV text as the outputs of compute write them: fields
// separated by commas, a field in double quotes where it holds a comma, a
// quote (doubled) or a line end, records ended by "\n" or "\r\n".

#include <string>
#include <string_view>
#include <vector>

namespace spme {

class CsvRecords {
 public:
  // `file` names the text in diagnostics.
  CsvRecords(std::string file, std::string_view text) : file_(std::move(file)), text_(text) {}

  // The fields of the next record into `fields`; false at the end of the
  // text. Throws OutputError for a quoted field that is never closed or is
  // followed by anything but a comma or the line end.
  bool next(std::vector<std::string>& fields);

  // The line the record last returned starts on, from 1.
  long line() const { return record_line_; }

 private:
  std::string file_;
  std::string_view text_;
  std::size_t at_ = 0;
  long next_line_ = 1;
  long record_line_ = 0;
};

}  // namespace spme
