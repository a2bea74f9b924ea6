#include "text/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace spme {

std::string shortest_text(double value) {
  std::string text;
  append_shortest_text(text, value);
  return text;
}

void append_shortest_text(std::string& out, double value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value < 0 ? "-Infinity" : "Infinity");
  } else {
    std::array<char, 32> buffer;
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;  // 32 characters hold the shortest form of every double
    out.append(buffer.data(), end);
  }
}

}  // namespace spme
