#pragma once
// One element as a line of the CSV that `spme show` and `spme compute`
// write under the header "set,operator,row,column,value".

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/listing.hpp"
#include "text/number_text.hpp"
#include "text/text_buffer.hpp"

namespace spme {

inline constexpr std::string_view csv_element_header = "set,operator,row,column,value\n";
// The standard operators' elements: mu is the component of a tensor of
// rank > 0 in the m-scheme, empty otherwise.
inline constexpr std::string_view csv_standard_element_header = "set,operator,mu,row,column,value\n";

inline void append_csv_integer(std::string& out, long long value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 24 characters hold every long long
  out.append(buffer, end);
}

// "set,operator,row,column,value\n"; values not finite as NaN, Infinity,
// -Infinity.
inline void append_csv_element(std::string& out, int set, std::string_view label, const Entry& e) {
  append_csv_integer(out, set);
  out.push_back(',');
  out.append(label);
  out.push_back(',');
  append_csv_integer(out, e.row);
  out.push_back(',');
  append_csv_integer(out, e.column);
  out.push_back(',');
  append_shortest_text(out, e.value);
  out.push_back('\n');
}

// The shortest texts of the magnitudes rendered last, by a hash of their
// bits (a small cache; a magnitude that collides with another is worked out
// again). The elements of a block repeat their magnitudes from one operator
// to the next: |Y3| = |Y1| and |Y4| = |Y2| for every pair of the batch run's
// half-basis.
class MagnitudeTexts {
 public:
  // The room of a text: 32 bytes may be read from the start of one that
  // `of` gives, whatever its length (a copy of fixed size is a move or two,
  // where one of the text's own length is a call).
  static constexpr std::size_t room = 32;

  // shortest_text(magnitude) of a finite magnitude > 0, with `room` bytes
  // readable from its start; valid until the next call.
  std::string_view of(double magnitude);

 private:
  static constexpr int index_bits = 11;
  struct Held {
    char text[room] = {};
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // 0: nothing held
  };
  static_assert(shortest_text_limit <= room);
  std::vector<Held> held_;  // made at the first use
};

// The lines "PREFIXrow,column,value\n" of `elements`, appended to `text`;
// PREFIX is "set,operator," (or "set,operator,mu,"). The same bytes as
// append_csv_element, written for speed: a large output is mostly these
// lines. A value's text is worked out again only when it differs from the
// element before (the r^2 elements of a row repeat from column to column
// within a shell) and its magnitude is not in `magnitudes`.
void append_csv_lines(TextBuffer& text, std::string_view prefix, std::span<const Entry> elements,
                      MagnitudeTexts& magnitudes);

}  // namespace spme
