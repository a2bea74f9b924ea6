/*
 * XmlChecker scans the text once from left to right, stops at the first problem, and keeps two
 * pieces of state: the read position at_ and a stack of the names of elements still open. At each
 * position check() decides what it is reading: character data up to the next '<', a comment, an
 * end tag that must match the top of the stack, or a start tag. A start tag's attributes are read
 * until '>', which pushes its name, or '/>', which does not. read_name, skip_space and expect each
 * move at_ past what they accept, so every diagnostic that fail builds carries the offset where
 * the scan stopped. xml_problem runs one fresh checker per call. The checker holds only a view of
 * the text, so the text must stay alive while check runs.
 */
#pragma once
// A strict check of XML well-formedness for the documents the tests read:
// one root element, properly nested and closed tags, quoted attributes with
// unique names, no raw '<' or stray '&' in text or attribute values, only
// the predefined and numeric character references. Returns an empty string
// when the document is well formed, else what is wrong and where.

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace spme::testing {

class XmlChecker {
 public:
  explicit XmlChecker(std::string_view text) : text_(text) {}

  std::string check() {
    // The declaration is recognised only at offset 0, and everything up to its '?>' is skipped
    // without being checked.
    if (text_.starts_with("<?xml")) {
      const auto end = text_.find("?>");
      if (end == std::string_view::npos) return fail("unterminated XML declaration");
      at_ = end + 2;
    }
    std::vector<std::string> open;
    bool root_seen = false;
    while (at_ < text_.size()) {
      if (text_[at_] != '<') {
        // When no '<' follows, next is npos and substr clamps the chunk to the rest of the text,
        // so trailing text is still checked.
        const auto next = text_.find('<', at_);
        const std::string_view chunk = text_.substr(at_, next - at_);
        // open is empty both before the root and after it closes, so only blanks may sit there;
        // for "<a/>x" this fails with offset 4, the position of x.
        if (open.empty() && chunk.find_first_not_of(" \t\r\n") != std::string_view::npos)
          return fail("text outside the root element");
        if (!references_ok(chunk)) return fail("bad character reference in text");
        if (chunk.find("]]>") != std::string_view::npos) return fail("']]>' in text");
        at_ = next == std::string_view::npos ? text_.size() : next;
        continue;
      }
      // Other markup after the start, such as '<!DOCTYPE' or '<?pi', falls through to the
      // start-tag branch and fails as an element without a name, because '!' and '?' are not name
      // characters.
      if (text_.substr(at_).starts_with("<!--")) {
        const auto end = text_.find("-->", at_);
        if (end == std::string_view::npos) return fail("unterminated comment");
        at_ = end + 3;
        continue;
      }
      if (text_.substr(at_).starts_with("</")) {
        at_ += 2;
        const std::string name = read_name();
        skip_space();
        if (!expect('>')) return fail("malformed end tag");
        // Comparing against the top of the stack alone enforces nesting: "<a><b></a>" fails
        // because b is still on top.
        if (open.empty() || open.back() != name) return fail("end tag </" + name + "> does not match");
        open.pop_back();
        continue;
      }
      ++at_;
      const std::string name = read_name();
      if (name.empty()) return fail("element without a name");
      // root_seen tells "before the root" from "after it closed", since open is empty in both
      // cases.
      if (open.empty() && root_seen) return fail("second root element");
      root_seen = true;
      std::set<std::string> attributes;
      for (;;) {
        // Blanks are consumed before '>' and '/>' are tried, so "<a >" and "<a />" are accepted.
        const bool spaced = skip_space();
        if (expect('>')) {
          open.push_back(name);
          break;
        }
        if (text_.substr(at_).starts_with("/>")) {
          at_ += 2;
          break;
        }
        // This rejects attributes that follow a closing quote directly, as in <a b="1"c="2">.
        if (!spaced) return fail("attribute without a blank before it in <" + name + ">");
        const std::string attribute = read_name();
        if (attribute.empty()) return fail("malformed attribute in <" + name + ">");
        if (!attributes.insert(attribute).second) return fail("repeated attribute " + attribute);
        skip_space();
        if (!expect('=')) return fail("attribute " + attribute + " without a value");
        skip_space();
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return fail("unquoted attribute");
        const char quote = text_[at_++];
        // The value ends at the next quote of the same kind, so the other kind of quote may appear
        // inside it.
        const auto end = text_.find(quote, at_);
        if (end == std::string_view::npos) return fail("unterminated attribute value");
        const std::string_view value = text_.substr(at_, end - at_);
        if (value.find('<') != std::string_view::npos || !references_ok(value))
          return fail("bad attribute value of " + attribute);
        at_ = end + 1;
      }
    }
    if (!open.empty()) return fail("element <" + open.back() + "> is never closed");
    if (!root_seen) return fail("no root element");
    return {};
  }

 private:
  // The offset is at_ at the moment of failure, which may already lie past the token that failed.
  std::string fail(const std::string& what) const { return what + " at offset " + std::to_string(at_); }

  bool skip_space() {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ > start;
  }
  bool expect(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::string read_name() {
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.')) break;
      ++at_;
    }
    // A name starting with a digit or '-' yields an empty string even though at_ has already moved
    // past its characters. Every caller treats an empty result as a failure or as a mismatch.
    if (at_ > start && (std::isdigit(static_cast<unsigned char>(text_[start])) || text_[start] == '-')) return {};
    return std::string(text_.substr(start, at_ - start));
  }
  static bool references_ok(std::string_view text) {
    // Each '&' needs a later ';'. The text between them must be one of the five predefined names,
    // or '#' followed by at least one more character. So a bare '&' and "&x;" both fail.
    for (std::size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i + 1)) {
      const auto end = text.find(';', i);
      if (end == std::string_view::npos) return false;
      const std::string_view name = text.substr(i + 1, end - i - 1);
      static const std::set<std::string_view> predefined = {"amp", "lt", "gt", "quot", "apos"};
      if (predefined.contains(name)) continue;
      if (name.size() > 1 && name[0] == '#') continue;
      return false;
    }
    return true;
  }

  // Only a view of the text is held, never a copy.
  std::string_view text_;
  std::size_t at_ = 0;
};

inline std::string xml_problem(std::string_view text) { return XmlChecker(text).check(); }

}  // namespace spme::testing
