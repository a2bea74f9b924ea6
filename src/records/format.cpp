/*
 * Compiles a record format's text into a flat list of FormatItems. A Parser reads the text once,
 * moving a position cursor forward and appending items in order. A group becomes a group_open and
 * a group_close item, each holding the other's index in partner, and each group opened at top
 * level sets the reversion index. The Format constructor runs the parser, then refuses a format
 * whose items from the reversion point on hold no data descriptor. Every error is a
 * std::invalid_argument that quotes the whole format text.
 */
#include "records/format.hpp"

#include <stdexcept>

namespace spme {
namespace {

// A small recursive-descent parser over the format text. The grammar is the
// one the program's own formats use:
//   format := '(' list ')'
//   list   := item { ',' item }        (a slash stands with or without commas)
//   item   := [r] data | [r] '(' list ')' | nX | 'text' | '/'
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  void parse(std::vector<FormatItem>& items, std::size_t& reversion) {
    expect('(');
    parse_list(items, /*top_level=*/true, reversion);
    expect(')');
    // The whole text must be consumed: "(I5)X" fails here.
    if (pos_ != text_.size()) fail("text after the final parenthesis");
  }

 private:
  static constexpr int max_depth = Format::max_depth;

  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument("record format \"" + std::string(text_) + "\": " + what);
  }

  // Past the end, peek answers '\0', which the loops below take as the end of the text.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at_digit() const { return peek() >= '0' && peek() <= '9'; }

  void expect(char c) {
    if (peek() != c) fail("unexpected character");
    ++pos_;
  }

  int number() {
    if (!at_digit()) fail("a number is missing");
    int value = 0;
    while (at_digit()) {
      value = value * 10 + (text_[pos_++] - '0');
      // Fails as soon as the value exceeds 9999, so the int cannot overflow: "12345" fails at its
      // fifth digit.
      if (value > 9999) fail("number too large");
    }
    return value;
  }

  void parse_list(std::vector<FormatItem>& items, bool top_level, std::size_t& reversion) {
    // What came last decides what may follow: a comma separates two items
    // and may also stand before or after a slash, as in "F10.5,//".
    enum class Last { start, item, slash, comma } last = Last::start;
    while (peek() != ')') {
      if (peek() == '\0') fail("missing right parenthesis");
      if (peek() == '/') {
        ++pos_;
        items.push_back({.kind = FormatItem::Kind::slash});
        last = Last::slash;
        continue;
      }
      if (peek() == ',') {
        // "(I5,,I5)" fails here at the second comma, "(,I5)" at the first; "(I5,/I5)" and "(/I5)"
        // pass.
        if (last != Last::item && last != Last::slash) fail("misplaced comma");
        ++pos_;
        last = Last::comma;
        continue;
      }
      // Two items without a comma, as in "(I5 I5)", are refused; blanks are not skipped anywhere,
      // so the blank is what fails here.
      if (last == Last::item) fail("a comma is missing between two items");
      parse_item(items, top_level, reversion);
      last = Last::item;
    }
    if (last == Last::comma) fail("a comma before a right parenthesis");
  }

  void parse_item(std::vector<FormatItem>& items, bool top_level, std::size_t& reversion) {
    if (peek() == '\'') {
      ++pos_;
      std::string literal;
      for (;;) {
        // Inside a literal two apostrophes stand for one: 'it''s' gives it's.
        if (peek() == '\0') fail("unterminated literal");
        char c = text_[pos_++];
        if (c == '\'') {
          if (peek() != '\'') break;
          ++pos_;  // two apostrophes stand for one
        }
        literal += c;
      }
      items.push_back({.kind = FormatItem::Kind::literal, .text = std::move(literal)});
      return;
    }
    int repeat = at_digit() ? number() : 1;
    // The repeat is 1 when no number stands before the item; a written 0, as in "0I5", is refused
    // here.
    if (repeat < 1) fail("repeat count below 1");
    char c = peek();
    if (c == '(') {
      ++pos_;
      if (++depth_ > max_depth) fail("groups nested too deeply");
      std::size_t open = items.size();
      // Each top-level group overwrites the reversion index, so the last one opened wins; nested
      // groups write into a throwaway variable.
      if (top_level) reversion = open;
      items.push_back({.kind = FormatItem::Kind::group_open, .repeat = repeat});
      std::size_t ignored = 0;
      parse_list(items, /*top_level=*/false, ignored);
      expect(')');
      --depth_;
      std::size_t close = items.size();
      items.push_back({.kind = FormatItem::Kind::group_close, .partner = static_cast<int>(open)});
      // Set only after the group is closed, when the index of its group_close is known.
      items[open].partner = static_cast<int>(close);
      return;
    }
    // Consumes the descriptor letter before the switch decides what it is.
    ++pos_;
    if (c == 'X') {
      // For nX the leading number is the skip width, not a repeat: "3X" skips 3 columns and a bare
      // "X" skips 1.
      items.push_back({.kind = FormatItem::Kind::skip, .width = repeat});
      return;
    }
    FormatItem item{.kind = FormatItem::Kind::data, .repeat = repeat};
    switch (c) {
      case 'I':
        item.edit = Edit::I;
        break;
      case 'F':
        item.edit = Edit::F;
        break;
      case 'E':
        item.edit = Edit::E;
        break;
      case 'D':
        item.edit = Edit::D;
        break;
      case 'A':
        item.edit = Edit::A;
        break;
      default:
        fail("unknown edit descriptor");
    }
    item.width = number();
    if (item.width < 1) fail("field width below 1");
    if (item.edit == Edit::F || item.edit == Edit::E || item.edit == Edit::D) {
      expect('.');
      item.decimals = number();
      // F accepts 0 decimals, as in F3.0; E and D need at least one.
      if (item.edit != Edit::F && item.decimals < 1) fail("exponent form needs a digit");
    }
    items.push_back(std::move(item));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

Format::Format(std::string_view text) : text_(text) {
  Parser(text).parse(items_, reversion_);
  // Reversion must reach a data descriptor, or a walk with values left
  // would never end.
  bool reverts_to_data = false;
  // Only the items from the reversion index on are checked, since those are the items the walk
  // returns to when values are left over.
  for (std::size_t i = reversion_; i < items_.size(); ++i)
    reverts_to_data = reverts_to_data || items_[i].kind == FormatItem::Kind::data;
  if (!reverts_to_data) throw std::invalid_argument("record format \"" + text_ + "\" edits no value");
}

}  // namespace spme
