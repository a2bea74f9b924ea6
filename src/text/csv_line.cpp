#include "text/csv_line.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace spme {

namespace {

// The most characters of a row or column number (an int), and the room a
// line takes beyond its prefix: "row,column,value\n".
constexpr std::size_t integer_limit = 11;
constexpr std::size_t line_limit = integer_limit + 1 + integer_limit + 1 + shortest_text_limit + 1;

char* write_integer(char* at, int value) { return std::to_chars(at, at + integer_limit, value).ptr; }

// shortest_text(value) at `at`, the magnitude's text taken from `texts`
// where it is held; returns its end. The text of -x is "-" followed by that
// of x.
char* write_value(char* at, double value, MagnitudeTexts& texts) {
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value) || magnitude == 0.0) return write_shortest_text(at, value);
  if (value < 0) *at++ = '-';
  const std::string_view text = texts.of(magnitude);
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

std::string_view MagnitudeTexts::of(double magnitude) {
  if (held_.empty()) held_.resize(std::size_t{1} << index_bits);
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  Held& held = held_[(bits * 0x9E3779B97F4A7C15u) >> (64 - index_bits)];
  if (held.size == 0 || held.bits != bits) {
    held.bits = bits;
    held.size = static_cast<std::uint8_t>(write_shortest_text(held.text, magnitude) - held.text);
  }
  return {held.text, held.size};
}

void append_csv_lines(TextBuffer& text, std::string_view prefix, std::span<const Entry> elements,
                      MagnitudeTexts& magnitudes) {
  if (elements.empty()) return;
  // The short texts are copied in pieces of a fixed size (one or two moves,
  // no call), which may write past their end into the room of the line:
  // the next text overwrites it, and `spare` keeps the last line's excess
  // within the room.
  constexpr std::size_t piece = 32;
  constexpr std::size_t spare = 2 * piece;
  const bool short_prefix = prefix.size() <= piece;
  char prefix_text[piece] = {};
  if (short_prefix) std::memcpy(prefix_text, prefix.data(), prefix.size());
  char* at = text.room(elements.size() * (prefix.size() + line_limit) + spare);
  // The text of the row before with its comma, and of the value before: a
  // row's elements come together, and values repeat.
  char row_text[piece] = {};
  std::size_t row_size = 0;
  int row = 0;
  char value_text[piece] = {};
  static_assert(shortest_text_limit <= piece);
  std::size_t value_size = 0;
  std::uint64_t value_bits = 0;
  for (const Entry& x : elements) {
    if (short_prefix)
      std::memcpy(at, prefix_text, piece);
    else
      std::memcpy(at, prefix.data(), prefix.size());
    at += prefix.size();
    if (row_size == 0 || x.row != row) {
      char* end = write_integer(row_text, x.row);
      *end++ = ',';
      row_size = static_cast<std::size_t>(end - row_text);
      row = x.row;
    }
    std::memcpy(at, row_text, piece);
    at = write_integer(at + row_size, x.column);
    *at++ = ',';
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x.value);
    if (value_size == 0 || bits != value_bits) {
      value_size = static_cast<std::size_t>(write_value(value_text, x.value, magnitudes) - value_text);
      value_bits = bits;
    }
    std::memcpy(at, value_text, piece);
    at += value_size;
    *at++ = '\n';
  }
  text.end_at(at);
}

}  // namespace spme
