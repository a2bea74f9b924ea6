#include "records/fields.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace spme {
namespace {

// Right-aligns `text` in `width` columns, or fills them with asterisks.
void put_right_aligned(std::string& out, std::string_view text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() > w) {
    out.append(w, '*');
    return;
  }
  out.append(w - text.size(), ' ');
  out.append(text);
}

// Infinity, -Infinity, Inf, -Inf or NaN, whichever fits.
void render_non_finite(std::string& out, double value, int width) {
  if (std::isnan(value)) {
    put_right_aligned(out, "NaN", width);
    return;
  }
  const bool negative = std::signbit(value);
  const std::string_view word = width >= (negative ? 9 : 8) ? "Infinity" : "Inf";
  std::string text = negative ? "-" : "";
  text += word;
  put_right_aligned(out, text, width);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void render_integer(std::string& out, long long value, int width) {
  std::array<char, 24> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;  // 24 characters hold every 64-bit integer
  put_right_aligned(out, std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())),
                    width);
}

void render_fixed(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    render_non_finite(out, value, width);
    return;
  }
  // The largest double has 309 integer digits; the widest field of the
  // program has 8 decimals, but any precision up to a few hundred fits.
  std::array<char, 1024> buffer{};
  buffer[0] = '-';
  char* const digits = buffer.data() + 1;
  auto [end, ec] = std::to_chars(digits, buffer.data() + buffer.size(), std::fabs(value),
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc{} || end == buffer.data() + buffer.size()) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  // The point stays even with no decimals after it: F3.0 of 2.0 is " 2.".
  if (decimals == 0) *end++ = '.';
  // A negative value keeps its sign even when it rounds to zero, and so does
  // a negative zero.
  const char* begin = std::signbit(value) ? buffer.data() : digits;
  std::string_view text(begin, static_cast<std::size_t>(end - begin));
  if (text.size() == static_cast<std::size_t>(width) + 1 && digits[0] == '0' && digits[1] == '.') {
    // One column too many and a zero integer part: the zero goes.
    std::string shortened(text.substr(0, static_cast<std::size_t>(digits - begin)));
    shortened.append(digits + 1, end);
    put_right_aligned(out, shortened, width);
    return;
  }
  put_right_aligned(out, text, width);
}

void render_exponent(std::string& out, double value, int width, int decimals, char letter) {
  if (!std::isfinite(value)) {
    render_non_finite(out, value, width);
    return;
  }
  std::string text = std::signbit(value) ? "-0." : "0.";
  int exponent = 0;
  if (value == 0.0) {
    text.append(static_cast<std::size_t>(decimals), '0');
  } else {
    // d significant digits as D.DDDDDe±X, correctly rounded; a carry such as
    // 9.999996 -> 1.00000e+01 is already folded into the exponent.
    std::array<char, 1024> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                   std::chars_format::scientific, decimals - 1);
    if (ec != std::errc{}) {
      out.append(static_cast<std::size_t>(width), '*');
      return;
    }
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = sci.find('e');
    for (char c : sci.substr(0, e)) {
      if (c != '.') text += c;
    }
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    exponent += 1;  // D.DDDDD x 10^X is 0.DDDDDD x 10^(X+1)
  }
  text += std::abs(exponent) <= 99 ? std::string(1, letter) : std::string();
  text += exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude > 99) text += static_cast<char>('0' + magnitude / 100);
  text += static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  put_right_aligned(out, text, width);
}

void render_text(std::string& out, std::string_view text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
  } else {
    out.append(w - text.size(), ' ');
    out.append(text);
  }
}

std::optional<int> parse_integer(std::string_view field) {
  std::string compact;
  for (char c : field) {
    if (c != ' ') compact += c;
  }
  if (compact.empty()) return 0;
  std::size_t pos = 0;
  bool negative = false;
  if (compact[0] == '+' || compact[0] == '-') {
    negative = compact[0] == '-';
    pos = 1;
  }
  if (pos == compact.size()) return std::nullopt;  // a sign without digits
  long long value = 0;
  for (; pos < compact.size(); ++pos) {
    if (!is_digit(compact[pos])) return std::nullopt;
    value = value * 10 + (compact[pos] - '0');
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<double> parse_real(std::string_view field, int decimals) {
  std::string compact;
  for (char c : field) {
    if (c != ' ') compact += c;
  }
  if (compact.empty()) return 0.0;

  std::size_t pos = 0;
  bool negative = false;
  if (compact[pos] == '+' || compact[pos] == '-') negative = compact[pos++] == '-';

  // Mantissa: digits with at most one decimal point, at least one digit.
  std::string digits;
  long long fraction_digits = -1;  // -1: no decimal point
  for (; pos < compact.size(); ++pos) {
    const char c = compact[pos];
    if (is_digit(c)) {
      digits += c;
      if (fraction_digits >= 0) ++fraction_digits;
    } else if (c == '.' && fraction_digits < 0) {
      fraction_digits = 0;
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (fraction_digits < 0) fraction_digits = decimals;  // implied decimals

  // Exponent: E or D (either case) and an optionally signed integer, or a
  // sign directly followed by an integer.
  long long exponent = 0;
  if (pos < compact.size()) {
    const char c = compact[pos];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++pos;
    else if (c != '+' && c != '-') return std::nullopt;
    bool exponent_negative = false;
    if (pos < compact.size() && (compact[pos] == '+' || compact[pos] == '-'))
      exponent_negative = compact[pos++] == '-';
    if (pos == compact.size()) return std::nullopt;
    for (; pos < compact.size(); ++pos) {
      if (!is_digit(compact[pos])) return std::nullopt;
      // Beyond this every double is infinite or zero; stop growing.
      if (exponent < 100000) exponent = exponent * 10 + (compact[pos] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  // One rounding only: the decimal digits with their exact power of ten.
  const long long scale = exponent - fraction_digits;
  std::string decimal = digits + "e" + std::to_string(scale);
  double magnitude = 0.0;
  auto [end, ec] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), magnitude);
  if (ec == std::errc::result_out_of_range) {
    const std::size_t first = digits.find_first_not_of('0');
    const bool all_zero = first == std::string::npos;
    const long long leading_power = all_zero ? 0 : scale + static_cast<long long>(digits.size() - first);
    magnitude = (!all_zero && leading_power > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{} || end != decimal.data() + decimal.size()) {
    return std::nullopt;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace spme
