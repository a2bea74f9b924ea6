#pragma once
// Text that is valid UTF-8, for the formats that promise it (JSON, the
// HDF5 strings declared UTF-8). Names come from the file system, where a
// directory may be named in another encoding ("caf\xe9", Latin-1): such a
// byte would make a JSON document that strict readers (Python's json)
// refuse, and an HDF5 string that h5py cannot decode.

#include <cstddef>
#include <string>
#include <string_view>

namespace spme {

// U+FFFD REPLACEMENT CHARACTER, as UTF-8.
inline constexpr std::string_view replacement_character = "\xef\xbf\xbd";

// The length of the well-formed UTF-8 sequence that starts at `at` (1 to
// 4 bytes), or 0 when none does: a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate or a code point above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// `text` with every byte that starts no well-formed sequence replaced by
// U+FFFD, one each ("caf\xe9" becomes "caf\u{FFFD}"), as Python's
// bytes.decode(errors="replace") does for a lone byte. Valid text comes
// back as it was.
std::string valid_utf8(std::string_view text);

}  // namespace spme
