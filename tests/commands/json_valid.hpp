/*
 * Validates JSON text in one forward pass with a single cursor, `at_`. `value` looks at the next
 * character and hands off to the string, number and literal readers, or to `sequence` for arrays
 * and objects. Those call `value` again for each element or member. The first failure stores its
 * reason through `fail` and returns false all the way up, so only that first reason is kept.
 * `check` then adds the offset where reading stopped, and json_problem wraps it for one-off use.
 */
#pragma once
// A strict JSON syntax check (RFC 8259): objects, arrays, strings with
// their escapes, numbers in JSON's own form, true, false, null, and nothing
// after the one value but blanks. Returns an empty string when `text` is
// valid, else what is wrong and where.

#include <cctype>
#include <string>
#include <string_view>

namespace spme::testing {

class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  // Blanks are allowed before and after the value. An empty text fails as "digit expected at
  // offset 0", because peek returns '\0' and value falls through to number.
  std::string check() {
    skip_space();
    if (!value()) return problem_ + " at offset " + std::to_string(at_);
    skip_space();
    if (at_ != text_.size()) return "text after the value at offset " + std::to_string(at_);
    return {};
  }

 private:
  // Always returns false, so callers can report and unwind in one statement. Only the last reason
  // set survives, which is the first one met, since each failure returns at once.
  bool fail(const char* what) {
    problem_ = what;
    return false;
  }
  // Returns '\0' past the end so that readers can look ahead without bounds checks. A real NUL
  // inside the text reads the same way, which string tells apart by the offset.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void skip_space() {
    while (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r') ++at_;
  }
  // Only the word itself is checked. In "trueX" it succeeds here, and check then reports the X as
  // text after the value.
  bool literal(std::string_view word) {
    if (!text_.substr(at_).starts_with(word)) return fail("unknown literal");
    at_ += word.size();
    return true;
  }
  // At least one digit is required, and every following digit is consumed.
  bool digits() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return fail("digit expected");
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_;
    return true;
  }
  // A leading zero consumes that one digit only, so "01" reads as 0 followed by a stray "1". That
  // is reported as text after the value, or as "',' expected" inside an array. "-", "1." and "1e"
  // each fail at their missing digits.
  bool number() {
    if (peek() == '-') ++at_;
    if (peek() == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!digits()) return false;
    }
    return true;
  }
  // Must be called with the cursor on the opening quote. On success the cursor stands just past
  // the closing quote.
  bool string() {
    ++at_;  // the opening quote
    for (;;) {
      const char c = peek();
      if (c == '\0' && at_ >= text_.size()) return fail("unterminated string");
      ++at_;
      if (c == '"') return true;
      // Only bytes below 0x20 are refused, so bytes of 0x80 and above pass unexamined.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      if (c != '\\') continue;
      const char e = peek();
      ++at_;
      if (e == 'u') {
        // Exactly four hex digits must follow the `u`, and the cursor steps past each one as it is
        // checked.
        for (int k = 0; k < 4; ++k, ++at_)
          if (!std::isxdigit(static_cast<unsigned char>(peek()))) return fail("bad \\u escape");
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return fail("bad escape");
      }
    }
  }
  // Reads an array or an object, starting on its opening bracket, with `item` reading one element
  // or member. A comma just before the closing bracket fails: `item` then meets the bracket,
  // giving "digit expected" for arrays and "member name expected" for objects.
  template <class Item>
  bool sequence(char close, Item item) {
    ++at_;
    skip_space();
    if (peek() == close) {
      ++at_;
      return true;
    }
    for (;;) {
      skip_space();
      if (!item()) return false;
      skip_space();
      if (peek() == close) {
        ++at_;
        return true;
      }
      if (peek() != ',') return fail("',' expected");
      ++at_;
    }
  }
  // Any character that begins no other kind of value is handed to number. So an unexpected token
  // reports "digit expected".
  bool value() {
    switch (peek()) {
      case '{':
        return sequence('}', [&] {
          if (peek() != '"') return fail("member name expected");
          if (!string()) return false;
          skip_space();
          if (peek() != ':') return fail("':' expected");
          ++at_;
          skip_space();
          return value();
        });
      case '[':
        return sequence(']', [&] { return value(); });
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  // A view, not a copy: the text passed in must outlive the checker. json_problem keeps it alive
  // by finishing the check within one expression.
  std::string_view text_;
  std::size_t at_ = 0;
  std::string problem_;
};

inline std::string json_problem(std::string_view text) { return JsonChecker(text).check(); }

}  // namespace spme::testing
