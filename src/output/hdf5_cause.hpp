#pragma once
// What HDF5 says when it fails, as one line of a diagnostic. Apart from
// the library's own header, so that it is tested in every build.

#include <string>
#include <string_view>

namespace spme {

// One line for a description from HDF5's error stack. A failed write of
// the file names the system's reason among many figures, over several
// lines ("file write failed: time = ...\n, filename = ..., errno = 28,
// error message = 'No space left on device', buf = ..."): the reason is
// what a user acts on. Any other description gives its first line.
inline std::string hdf5_cause_line(const std::string& description) {
  constexpr std::string_view reason = "error message = '";
  if (const std::size_t at = description.find(reason); at != std::string::npos) {
    const std::size_t from = at + reason.size();
    const std::size_t to = description.find('\'', from);
    std::string text = description.substr(from, to == std::string::npos ? std::string::npos : to - from);
    return "cannot write: " + text.substr(0, text.find_first_of("\r\n"));
  }
  return description.substr(0, description.find_first_of("\r\n"));
}

}  // namespace spme
