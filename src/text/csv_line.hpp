#pragma once
// One element as a line of the CSV that `spme show` and `spme compute`
// write under the header "set,operator,row,column,value".

#include <charconv>
#include <string>
#include <string_view>

#include "records/listing.hpp"
#include "text/number_text.hpp"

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

}  // namespace spme
