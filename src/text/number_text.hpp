#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spme {

// The shortest decimal text that reads back as `value` (std::to_chars), or
// the words of the listings for values that are not finite: NaN, Infinity,
// -Infinity.
std::string shortest_text(double value);

// Appends shortest_text(value) to `out`, without a string of its own: the
// writers of large outputs call it millions of times.
void append_shortest_text(std::string& out, double value);

// The most characters shortest_text gives ("-2.2250738585072014e-308").
inline constexpr std::size_t shortest_text_limit = 24;

// Writes shortest_text(value) at `at`, where there is room for
// shortest_text_limit characters; returns the end of what it wrote.
char* write_shortest_text(char* at, double value);

// The value of a number written by shortest_text (or any decimal that
// std::from_chars reads whole), NaN, Infinity and -Infinity included;
// nothing for any other text.
std::optional<double> number_from_text(std::string_view text);

}  // namespace spme
