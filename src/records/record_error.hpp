#pragma once
// The one error type of the record layer: a read or write that cannot be
// completed ends the run, and the diagnostic says where it happened.

#include <string>
#include <string_view>

#include "support/error.hpp"

namespace spme {

class RecordError : public Error {
 public:
  // `record` is the 1-based record number within `file`, or 0 when the
  // failure concerns the file as a whole (opening, flushing, closing).
  RecordError(const std::string& file, long record, Columns columns, std::string format, const std::string& problem);

  const std::string& file() const noexcept { return location().file; }
  long record() const noexcept { return location().line; }
  Columns columns() const noexcept { return location().columns; }
  const std::string& format() const noexcept { return format_; }
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string format_;
  std::string problem_;
};

// A field's text as a diagnostic shows it: in double quotes, with tabs,
// quotes, backslashes and unprintable bytes escaped.
std::string quoted_field(std::string_view text);

}  // namespace spme
