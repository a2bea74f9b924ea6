// The output fields of the listing files on arbitrary values: every field is
// exactly its width, and what it shows reads back, through the deck parsers,
// as the value rounded to the field's digits. Input: the eight bytes of a
// double, then the four of an int, both in the machine's order, so that
// every bit pattern occurs, NaNs and infinities included.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "check.hpp"
#include "records/fields.hpp"

namespace {

using spme::fuzzing::require;

bool all_asterisks(const std::string& text) { return text.find_first_not_of('*') == std::string::npos; }

void check_integer(int value, int width) {
  std::string text;
  spme::render_integer(text, value, width);
  require(text.size() == static_cast<std::size_t>(width), "an integer field is exactly its width");
  // w columns hold 10^w - 1 down to -(10^(w-1) - 1).
  const long long most = static_cast<long long>(std::pow(10.0, width)) - 1;
  const long long least = -(static_cast<long long>(std::pow(10.0, width - 1)) - 1);
  const bool fits = value >= least && value <= most;
  require(all_asterisks(text) != fits, "an integer shows as asterisks exactly when it does not fit");
  if (fits) require(spme::parse_integer(text) == value, "a written integer reads back unchanged");
}

void check_non_finite(const std::string& text, double value) {
  const std::string word = std::isnan(value) ? "NaN" : (std::signbit(value) ? "-Inf" : "Inf");
  require(all_asterisks(text) || text.find(word) != std::string::npos,
          "a value that is not finite shows as NaN, Inf or Infinity");
}

void check_fixed(double value, int width, int decimals) {
  std::string text;
  spme::render_fixed(text, value, width, decimals);
  require(text.size() == static_cast<std::size_t>(width), "a fixed-point field is exactly its width");
  if (!std::isfinite(value)) return check_non_finite(text, value);
  const double half_unit = 0.5 * std::pow(10.0, -decimals);
  if (all_asterisks(text)) {
    // Integer digits that fit: the width less the point, the decimals and a
    // sign. Every field of the program has room for at least one.
    const int room = width - 1 - decimals - (std::signbit(value) ? 1 : 0);
    require(std::fabs(value) >= (std::pow(10.0, room) - half_unit) * (1.0 - 1e-12),
            "only a value too wide for its field shows as asterisks");
    return;
  }
  require((text.find('-') != std::string::npos) == std::signbit(value), "a fixed-point field is signed as its value");
  const auto back = spme::parse_real(text, decimals);
  require(back.has_value(), "a written fixed-point field reads back");
  require(std::fabs(*back - value) <= half_unit * (1.0 + 1e-9) + std::fabs(value) * 1e-15,
          "a fixed-point field reads back within half a unit of its last digit");
}

void check_exponent(double value, int width, int decimals, char letter) {
  std::string text;
  spme::render_exponent(text, value, width, decimals, letter);
  require(text.size() == static_cast<std::size_t>(width), "an exponent field is exactly its width");
  if (!std::isfinite(value)) return check_non_finite(text, value);
  require(!all_asterisks(text), "every finite double fits thirteen columns with six digits");
  require((text.find('-') == text.find_first_not_of(' ')) == std::signbit(value),
          "an exponent field starts with a minus sign exactly for a negative value");
  const std::size_t other = text.find(letter == 'E' ? 'D' : 'E');
  require(other == std::string::npos, "an exponent field carries its own letter");
  const auto back = spme::parse_real(text, decimals);
  require(back.has_value(), "a written exponent field reads back");
  // Six significant digits: half a unit of the sixth is at most 5e-6 of the
  // value; the smallest subnormals round on their own grid.
  require(std::fabs(*back - value) <= std::fabs(value) * 5.000001e-6 + 1e-322,
          "an exponent field reads back within half a unit of its sixth digit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes the input does not have are zero.
  std::array<std::uint8_t, sizeof(double) + sizeof(int)> bytes{};
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
  double real = 0.0;
  int integer = 0;
  std::memcpy(&real, bytes.data(), sizeof real);
  std::memcpy(&integer, bytes.data() + sizeof real, sizeof integer);

  // Every output field the program writes.
  for (int width : {1, 2, 3}) check_integer(integer, width);
  check_fixed(real, 4, 1);
  check_fixed(real, 10, 5);
  check_fixed(real, 12, 8);
  check_exponent(real, 13, 6, 'E');
  check_exponent(real, 13, 6, 'D');
  return 0;
}
