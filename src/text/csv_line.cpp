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

// The text of a value as a sign and the text of its magnitude, which has
// MagnitudeTexts::room bytes readable from its start: the text of -x is "-"
// followed by that of x.
struct ValueText {
  bool negative = false;
  const char* magnitude = nullptr;
  std::size_t size = 0;
};

// The value's text, its magnitude's taken from `texts` where it is held;
// a zero or a value that is not finite is written into `other`, which has
// the room.
ValueText value_text(double value, MagnitudeTexts& texts, char (&other)[MagnitudeTexts::room]) {
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value) || magnitude == 0.0)
    return {false, other, static_cast<std::size_t>(write_shortest_text(other, value) - other)};
  const std::string_view text = texts.of(magnitude);
  return {value < 0, text.data(), text.size()};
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
  // row's elements come together, and values repeat. The value's text is
  // read where it lies (among the magnitudes' texts) rather than copied
  // into a buffer of this loop: a text just written byte by byte and read
  // back at once in wide moves stalls the processor until the bytes are
  // stored, and the value changes from one line to the next in most
  // blocks.
  char row_text[piece] = {};
  std::size_t row_size = 0;
  int row = 0;
  static_assert(MagnitudeTexts::room == piece);
  char other_text[MagnitudeTexts::room] = {};
  ValueText value;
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
    if (value.size == 0 || bits != value_bits) {
      value = value_text(x.value, magnitudes, other_text);
      value_bits = bits;
    }
    *at = '-';
    at += value.negative;
    std::memcpy(at, value.magnitude, piece);
    at += value.size;
    *at++ = '\n';
  }
  text.end_at(at);
}

}  // namespace spme
