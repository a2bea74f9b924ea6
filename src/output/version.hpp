#pragma once
// The version of spme that wrote an output file, for its header or
// attributes: "1.0.0" out of the text of --version, "spme 1.0.0\n".

#include <string>

#include "commands/usage.hpp"

namespace spme {

inline std::string output_version() {
  std::string_view text = version_text();
  if (text.starts_with("spme ")) text.remove_prefix(5);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace spme
