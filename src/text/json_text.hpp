#pragma once
// JSON texts shared by the JSON views of `spme show` and `spme compute`.

#include <string>

namespace spme {

// A JSON string literal of `text`; quotes, backslashes and every byte below
// 0x20 are escaped, and every byte that is no UTF-8 is U+FFFD
// (text/utf8_text.hpp), so strict readers take the document.
std::string json_string(const std::string& text);

// A JSON number at full precision (the shortest decimal that reads back as
// `value`), or, for values JSON numbers cannot hold, the strings "NaN",
// "Infinity" and "-Infinity".
std::string json_number(double value);
void append_json_number(std::string& out, double value);

}  // namespace spme
