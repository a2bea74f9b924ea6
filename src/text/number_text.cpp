/*
 * Turns doubles into their shortest round-trip decimal text and reads such text back.
 * shortest_text and append_shortest_text both go through write_shortest_text, which fills a stack
 * buffer of shortest_text_limit characters. NaN and the infinities are written as words, and
 * number_from_text maps those same words back to their values.
 */
#include "text/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace spme {

std::string shortest_text(double value) {
  std::string text;
  append_shortest_text(text, value);
  return text;
}

void append_shortest_text(std::string& out, double value) {
  std::array<char, shortest_text_limit> buffer;
  out.append(buffer.data(), write_shortest_text(buffer.data(), value));
}

char* write_shortest_text(char* at, double value) {
  const auto words = [at](std::string_view word) {
    std::memcpy(at, word.data(), word.size());
    return at + word.size();
  };
  if (std::isnan(value)) return words("NaN");
  if (std::isinf(value)) return words(value < 0 ? "-Infinity" : "Infinity");
  const auto [end, ec] = std::to_chars(at, at + shortest_text_limit, value);
  (void)ec;  // the limit holds the shortest form of every double
  return end;
}

std::optional<double> number_from_text(std::string_view text) {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that from_chars reads only in part, such as "1.5x", gives nothing; so does empty text.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace spme
