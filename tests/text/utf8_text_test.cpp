// Valid UTF-8 from any bytes: well-formed characters of every length kept,
// every byte that starts none replaced by U+FFFD, and the JSON strings made
// from such names valid UTF-8 too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/json_text.hpp"
#include "text/utf8_text.hpp"

namespace {

// Each case pairs a name, which is streamed on failure to tell which case broke, with input bytes
// and the exact UTF-8 expected back.
struct Case {
  const char* name;
  std::string bytes;
  std::string valid;
};

// The three-byte UTF-8 encoding of U+FFFD, the replacement character.
const std::string fffd = "\xef\xbf\xbd";

TEST(ValidUtf8, KeepsCharactersAndReplacesEachStrayByte) {
  // A bad sequence of n bytes yields n replacements, since each byte that starts no character is
  // replaced on its own: overlong "\xc0\xaf" gives two, and in "\xc3(" only the lead byte goes
  // while "(" stays.
  const std::vector<Case> cases = {
      {"ascii", "tamu.dat", "tamu.dat"},
      {"empty", "", ""},
      {"two_bytes", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"three_bytes", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"four_bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"largest_code_point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"latin_1", "caf\xe9/tamu.dat", "caf" + fffd + "/tamu.dat"},
      {"latin_1_at_the_end", "caf\xe9", "caf" + fffd},
      {"stray_continuation",
       "a\x80"
       "b",
       "a" + fffd + "b"},
      {"cut_short", "\xe2\x82", fffd + fffd},
      {"lead_then_ascii", "\xc3(", fffd + "("},
      {"overlong_slash", "\xc0\xaf", fffd + fffd},
      {"overlong_three", "\xe0\x80\xaf", fffd + fffd + fffd},
      {"surrogate", "\xed\xa0\x80", fffd + fffd + fffd},
      {"above_u10ffff", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"byte_ff", "\xff", fffd},
  };
  for (const Case& c : cases) EXPECT_EQ(spme::valid_utf8(c.bytes), c.valid) << c.name;
}

TEST(JsonString, HoldsValidUtf8Only) {
  EXPECT_EQ(spme::json_string("caf\xe9/tamu.dat"), "\"caf" + fffd + "/tamu.dat\"");
  EXPECT_EQ(spme::json_string("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
  EXPECT_EQ(spme::json_string("a\"\\\x01\xe9"), "\"a\\\"\\\\\\u0001" + fffd + "\"");
}

}  // namespace
