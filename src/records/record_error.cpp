#include "records/record_error.hpp"

#include <utility>

namespace spme {
namespace {

std::string describe(const std::string& file, long record, Columns columns, const std::string& problem) {
  std::string text = file;
  if (record > 0) text.append(":").append(std::to_string(record));
  if (columns.first > 0) {
    text.append(": columns ").append(std::to_string(columns.first));
    text.append("-").append(std::to_string(columns.last));
  }
  return text.append(": ").append(problem);
}

}  // namespace

RecordError::RecordError(std::string file, long record, Columns columns, std::string format,
                         const std::string& problem)
    : std::runtime_error(describe(file, record, columns, problem)),
      file_(std::move(file)),
      record_(record),
      columns_(columns),
      format_(std::move(format)),
      problem_(problem) {}

}  // namespace spme
