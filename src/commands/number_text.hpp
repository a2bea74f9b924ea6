#pragma once

#include <string>

namespace spme {

// The shortest decimal text that reads back as `value` (std::to_chars), or
// the words of the listings for values that are not finite: NaN, Infinity,
// -Infinity.
std::string shortest_text(double value);

}  // namespace spme
