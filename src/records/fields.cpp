#include "records/fields.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "support/remembered.hpp"

namespace spme {
namespace {

// Right-aligns `text` in the `width` columns at `field`, or fills them with
// asterisks.
void put_right_aligned(char* field, std::string_view text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() > w) {
    std::memset(field, '*', w);
    return;
  }
  std::memset(field, ' ', w - text.size());
  std::memcpy(field + (w - text.size()), text.data(), text.size());
}

// Infinity, -Infinity, Inf, -Inf or NaN, whichever fits.
void render_non_finite(char* field, double value, int width) {
  if (std::isnan(value)) {
    put_right_aligned(field, "NaN", width);
    return;
  }
  const bool negative = std::signbit(value);
  const std::string_view word = width >= (negative ? 9 : 8) ? "Infinity" : "Inf";
  std::string text = negative ? "-" : "";
  text += word;
  put_right_aligned(field, text, width);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Ew.d / Dw.d as the rules give it, for any value and width.
void convert_exponent(char* field, double value, int width, int decimals, char letter) {
  if (!std::isfinite(value)) {
    render_non_finite(field, value, width);
    return;
  }
  const auto w = static_cast<std::size_t>(width);
  if (value == 0.0) {
    // Any number of zeros, then the exponent 0.
    const std::size_t sign = std::signbit(value) ? 1 : 0;
    const std::size_t length = sign + 2 + static_cast<std::size_t>(decimals) + 4;
    if (length > w) {
      std::memset(field, '*', w);
      return;
    }
    char* at = std::fill_n(field, w - length, ' ');
    if (sign != 0) *at++ = '-';
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, decimals, '0');
    *at++ = letter;
    std::memcpy(at, "+00", 3);
    return;
  }
  // d significant digits as D.DDDDDe±X, correctly rounded; a carry such as
  // 9.999996 -> 1.00000e+01 is already folded into the exponent.
  std::array<char, 1024> sci;  // only the converted part is read
  auto [end, ec] =
      std::to_chars(sci.data(), sci.data() + sci.size(), std::fabs(value), std::chars_format::scientific, decimals - 1);
  if (ec != std::errc{}) {
    std::memset(field, '*', w);
    return;
  }
  // Sign, "0.", the digits, the exponent part.
  std::array<char, sci.size() + 8> text;
  char* at = text.data();
  if (std::signbit(value)) *at++ = '-';
  *at++ = '0';
  *at++ = '.';
  const char* c = sci.data();
  for (; *c != 'e'; ++c) {
    if (*c != '.') *at++ = *c;
  }
  const bool negative_exponent = c[1] == '-';
  int exponent = 0;
  for (c += 2; c != end; ++c) exponent = exponent * 10 + (*c - '0');
  if (negative_exponent) exponent = -exponent;
  exponent += 1;  // D.DDDDD x 10^X is 0.DDDDDD x 10^(X+1)
  const int magnitude = std::abs(exponent);
  if (magnitude <= 99) *at++ = letter;
  *at++ = exponent < 0 ? '-' : '+';
  if (magnitude > 99) *at++ = static_cast<char>('0' + magnitude / 100);
  *at++ = static_cast<char>('0' + magnitude / 10 % 10);
  *at++ = static_cast<char>('0' + magnitude % 10);
  put_right_aligned(field, std::string_view(text.data(), static_cast<std::size_t>(at - text.data())), width);
}

// Copies 1 to 16 characters. Two overlapping copies of a fixed size compile
// to a few moves, where memcpy of a variable size is a library call.
void copy_short(char* to, const char* from, int count) {
  const auto n = static_cast<std::size_t>(count);
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else {
    for (std::size_t k = 0; k < n; ++k) to[k] = from[k];
  }
}

// An exponent field as convert_exponent renders it, remembered in this
// thread by the value's bits and the descriptor. A run on a maximal deck
// renders some 29,000 values but only 3,500 to 4,500 different ones (a
// matrix element depends on a few quantum numbers of its pair), and the
// correctly rounded conversion to six digits (std::to_chars with a
// precision) costs about 600 instructions, more than the rest of a listing
// record; a look-up costs a tenth of that. The table keeps 8,192 fields.
constexpr int max_remembered_width = 16;

struct ExponentField {
  std::uint64_t bits = 0;
  std::uint64_t descriptor = 0;  // width, letter and decimals
  bool operator==(const ExponentField&) const = default;
};

void remembered_exponent(char* field, double value, int width, int decimals, char letter) {
  thread_local Remembered<ExponentField, std::array<char, max_remembered_width>, 14> remembered;
  const ExponentField key{std::bit_cast<std::uint64_t>(value),
                          static_cast<std::uint64_t>(width) |
                              static_cast<std::uint64_t>(static_cast<unsigned char>(letter)) << 8 |
                              static_cast<std::uint64_t>(decimals) << 16};
  const std::array<char, max_remembered_width>& text =
      remembered.get(key, mix_hash(mix_hash(0, key.bits), key.descriptor), [&] {
        std::array<char, max_remembered_width> converted{};
        convert_exponent(converted.data(), value, width, decimals, letter);
        return converted;
      });
  copy_short(field, text.data(), width);
}

// Appends the `width` columns that `render` fills.
template <class Render>
void append_field(std::string& out, int width, Render render) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  render(out.data() + at);
}

}  // namespace

void render_integer(char* field, long long value, int width) {
  // Digits from the right end of the field, then the sign, then blanks; no
  // library call, as a listing record has nine of these fields.
  unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* at = field + width;
  do {
    if (at == field) break;
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (magnitude != 0 || (value < 0 && at == field)) {
    std::memset(field, '*', static_cast<std::size_t>(width));
    return;
  }
  if (value < 0) *--at = '-';
  while (at != field) *--at = ' ';
}

void render_fixed(char* field, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    render_non_finite(field, value, width);
    return;
  }
  // The largest double has 309 integer digits; the widest field of the
  // program has 8 decimals, but any precision up to a few hundred fits.
  std::array<char, 1024> buffer;  // only the converted part is read
  buffer[0] = '-';
  char* const digits = buffer.data() + 1;
  auto [end, ec] =
      std::to_chars(digits, buffer.data() + buffer.size(), std::fabs(value), std::chars_format::fixed, decimals);
  if (ec != std::errc{} || end == buffer.data() + buffer.size()) {
    std::memset(field, '*', static_cast<std::size_t>(width));
    return;
  }
  // The point stays even with no decimals after it: F3.0 of 2.0 is " 2.".
  if (decimals == 0) *end++ = '.';
  // A negative value keeps its sign even when it rounds to zero, and so does
  // a negative zero.
  char* begin = std::signbit(value) ? buffer.data() : digits;
  if (end - begin == static_cast<std::ptrdiff_t>(width) + 1 && digits[0] == '0' && digits[1] == '.') {
    // One column too many and a zero integer part: the zero goes.
    std::copy_backward(begin, digits, digits + 1);
    ++begin;
  }
  put_right_aligned(field, std::string_view(begin, static_cast<std::size_t>(end - begin)), width);
}

void render_exponent(char* field, double value, int width, int decimals, char letter) {
  if (width < 1 || width > max_remembered_width) {
    convert_exponent(field, value, width, decimals, letter);
    return;
  }
  remembered_exponent(field, value, width, decimals, letter);
}

void render_text(char* field, std::string_view text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    std::memcpy(field, text.data(), w);
  } else {
    std::memset(field, ' ', w - text.size());
    std::memcpy(field + (w - text.size()), text.data(), text.size());
  }
}

void render_integer(std::string& out, long long value, int width) {
  append_field(out, width, [&](char* field) { render_integer(field, value, width); });
}

void render_fixed(std::string& out, double value, int width, int decimals) {
  append_field(out, width, [&](char* field) { render_fixed(field, value, width, decimals); });
}

void render_exponent(std::string& out, double value, int width, int decimals, char letter) {
  append_field(out, width, [&](char* field) { render_exponent(field, value, width, decimals, letter); });
}

void render_text(std::string& out, std::string_view text, int width) {
  append_field(out, width, [&](char* field) { render_text(field, text, width); });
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
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++pos;
    else if (c != '+' && c != '-')
      return std::nullopt;
    bool exponent_negative = false;
    if (pos < compact.size() && (compact[pos] == '+' || compact[pos] == '-')) exponent_negative = compact[pos++] == '-';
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
