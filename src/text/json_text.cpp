#include "text/json_text.hpp"

#include <cmath>

#include "text/number_text.hpp"
#include "text/utf8_text.hpp"

namespace spme {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char ch : valid_utf8(text)) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          constexpr char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void append_json_number(std::string& out, double value) {
  // A value that is not finite becomes a string such as "NaN" or "-Infinity".
  if (!std::isfinite(value)) out.push_back('"');
  append_shortest_text(out, value);
  if (!std::isfinite(value)) out.push_back('"');
}

std::string json_number(double value) {
  std::string out;
  append_json_number(out, value);
  return out;
}

}  // namespace spme
