#include "commands/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace spme {

std::string shortest_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;  // 32 characters hold the shortest form of every double
  return std::string(buffer.data(), end);
}

}  // namespace spme
