/*
 * Builds the message and location of a RecordError, and shows field text in a form that keeps
 * every byte visible in a diagnostic.
 */
#include "records/record_error.hpp"

#include <utility>

namespace spme {
namespace {

// Parts left unknown are dropped: a record of 0 omits ":N", and columns whose first is 0 are
// omitted. For example, ("deck", 3, {5, 8}, "bad") gives "deck:3: columns 5-8: bad", and ("deck",
// 0, {}, "cannot open") gives "deck: cannot open".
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

RecordError::RecordError(const std::string& file, long record, Columns columns, std::string format,
                         const std::string& problem)
    : Error(describe(file, record, columns, problem), Location{.file = file, .line = record, .columns = columns}),
      format_(std::move(format)),
      problem_(problem) {}

std::string quoted_field(std::string_view text) {
  std::string out = "\"";
  for (const char byte : text) {
    // Bytes as 0 to 255, so that those past 0x7f compare as large.
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Each escaped byte becomes two hex digits, high nibble first. For example, 0x1b becomes
      // "\x1b".
      constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace spme
