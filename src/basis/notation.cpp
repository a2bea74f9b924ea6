/*
 * Parses basis notation, a run of shells such as 0p3/2 or oscillator groups N=K and N<=K, into
 * orbits, and reads the single-orbit labels of basis files. A Scanner walks one line by byte
 * position, and every error throws a BasisError at the 1-based column of the offending spot,
 * quoting the operand when the source asks for it. parse_notation expands each written item with
 * append_shell or append_oscillator_shell, gives every new orbit the item's starting column, and
 * passes the orbits to BasisRules as they appear, so a rule is placed at the item that broke it.
 */
#include "basis/notation.hpp"

#include <charconv>
#include <optional>
#include <vector>

#include "basis/basis.hpp"
#include "basis/validation.hpp"
#include "core/orbit_label.hpp"
#include "records/record_error.hpp"

namespace spme {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Shells of one operand are set apart by blanks or commas, or run together.
bool is_separator(char c) { return is_blank(c) || c == ','; }

// Bytes below 0x20 and from 0x7f up are shown as \xHH (a tab as '\x09'), so a message stays one
// printable line.
std::string shown(char c) {
  std::string text = "'";
  if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
    constexpr char hex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    text.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
  } else {
    text.append(1, c);
  }
  return text.append("'");
}

// A shell as written: radial number from 0, l, and jh when j was given.
struct WrittenShell {
  int radial = 0;
  int l = 0;
  std::optional<int> jh;
};

// A cursor over one line or operand of notation.
class Scanner {
 public:
  // text_ is cut at end, so at_end holds there and peek returns '\0' even when the line goes on.
  // Positions stay offsets into the full line, so columns match it.
  Scanner(const NotationSource& where, std::size_t begin, std::size_t end)
      : where_(where), text_(where.text.substr(0, end)), pos_(begin) {}

  bool at_end() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  std::size_t pos() const { return pos_; }
  void skip_separators() {
    while (!at_end() && is_separator(peek())) ++pos_;
  }
  void advance(std::size_t count) { pos_ += count; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  int column(std::size_t at) const { return static_cast<int>(at) + 1; }

  [[noreturn]] void fail(std::size_t at, std::string problem) const {
    if (where_.quote) problem.append(" in ").append(quoted_field(where_.text));
    throw BasisError(where_.source, where_.line, column(at), problem);
  }

  // Digits as a whole number from 0 to max_notation_number; `what` names it.
  int number(const char* what) {
    const std::size_t start = pos_;
    while (!at_end() && is_digit(peek())) ++pos_;
    if (start == pos_) {
      fail(start, std::string(what).append(" expected, found ").append(at_end() ? "the end" : shown(peek())));
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (error != std::errc{} || end != text_.data() + pos_ || value > max_notation_number)
      fail(start, std::string(what)
                      .append(" ")
                      .append(text_.substr(start, pos_ - start))
                      .append(" is beyond ")
                      .append(std::to_string(max_notation_number)));
    return value;
  }

  // "/2" after the numerator of a half-integer.
  void over_two() {
    // Exactly "/2" must follow: "3/4" fails at the slash.
    if (peek() != '/' || peek(1) != '2') fail(pos_, "a half-integer is written over 2, as in 3/2");
    pos_ += 2;
  }

  // "0p", "0p3/2": the radial number, the letter, and j when digits and a
  // slash follow the letter (digits without a slash start the next shell).
  WrittenShell shell() {
    WrittenShell shell;
    const std::size_t radial_at = pos_;
    shell.radial = number("radial number");
    const std::size_t letter_at = pos_;
    if (at_end() || is_separator(peek())) {
      std::string problem = "orbital letter expected after the radial number, as in 0p";
      // Digits right after a letter were read as the next shell: most likely
      // a j without its "/2".
      if (radial_at > 0 && orbital_momentum(text_[radial_at - 1]))
        problem.append(" (j is written over 2, as in 0p3/2)");
      fail(letter_at, problem);
    }
    const std::optional<int> l = orbital_momentum(peek());
    if (!l) {
      std::string problem = std::string("unknown orbital letter ").append(shown(peek()));
      if (peek() == 'j') problem.append(" (the letters skip j: l = 7 is k)");
      fail(letter_at, problem);
    }
    shell.l = *l;
    ++pos_;
    std::size_t digits = 0;
    while (is_digit(peek(digits))) ++digits;
    // Digits followed by '/' are j: "0p3/2" reads j, while "0p1s" ends the shell after 'p'.
    if (digits > 0 && peek(digits) == '/') {
      const std::size_t j_at = pos_;
      const int numerator = number("j");
      over_two();
      if (numerator % 2 == 0)
        fail(j_at, std::string("j = ").append(std::to_string(numerator)).append("/2 is not half an odd number"));
      // jh = j + 1/2: numerator 3 gives jh 2 and numerator 1 gives jh 1. Only jh = l or l + 1
      // couples with spin 1/2, so for p (l = 1) jh is 1 or 2.
      const int jh = (numerator + 1) / 2;
      if (jh != shell.l && jh != shell.l + 1) {
        std::string problem = std::string("j = ").append(std::to_string(numerator)).append("/2 does not couple l = ");
        problem.append(std::to_string(shell.l)).append(" with spin 1/2 (");
        problem.append(1, text_[letter_at]).append(" takes ").append(std::to_string(2 * shell.l + 1)).append("/2");
        if (shell.l > 0) problem.append(" or ").append(std::to_string(2 * shell.l - 1)).append("/2");
        fail(j_at, problem.append(")"));
      }
      shell.jh = jh;
    }
    return shell;
  }

  // "m=3/2", "m=-1/2": mh = m + 1/2.
  int projection() {
    const std::size_t start = pos_;
    if (peek() != 'm' || peek(1) != '=') fail(start, "m=M expected after the shell, as in 0d5/2 m=3/2");
    pos_ += 2;
    int sign = 1;
    // The sign is optional, and '+' is accepted.
    if (peek() == '-' || peek() == '+') {
      if (peek() == '-') sign = -1;
      ++pos_;
    }
    const std::size_t m_at = pos_;
    const int numerator = number("m");
    over_two();
    if (numerator % 2 == 0)
      fail(m_at, std::string("m = ").append(std::to_string(numerator)).append("/2 is not half an odd number"));
    // mh = m + 1/2: m = 3/2 gives 2, m = -1/2 gives 0, and m = -3/2 gives -1. The numerator is
    // odd, so sign * numerator + 1 is even and the division is exact.
    return (sign * numerator + 1) / 2;
  }

 private:
  const NotationSource& where_;
  std::string_view text_;
  std::size_t pos_;
};

// j = l + 1/2 first, then l - 1/2 (none below 1/2).
std::vector<int> jh_of(const WrittenShell& shell) {
  if (shell.jh) return {*shell.jh};
  // s has only j = 1/2 (jh 1).
  if (shell.l == 0) return {1};
  return {shell.l + 1, shell.l};
}

// The orbits of shell (n from 1, l, jh), mh decreasing: from jh down to 1,
// or to 1 - jh with every projection.
void append_shell(std::vector<Orbit>& orbits, int n, int l, int jh, Projections projections) {
  // For jh 2 (j = 3/2), positive gives mh 2, 1, and all gives 2, 1, 0, -1, that is m = 3/2 down to
  // -3/2.
  const int lowest = projections == Projections::all ? 1 - jh : 1;
  for (int mh = jh; mh >= lowest; --mh) orbits.push_back({n, l, jh, mh});
}

// The shells of oscillator number N = 2(n - 1) + l: l decreasing from N
// down to 0 or 1, within each l first j = l + 1/2, then j = l - 1/2.
void append_oscillator_shell(std::vector<Orbit>& orbits, int big_n, Projections projections) {
  // For N = 2: l = 2 with n = 1 (d5/2, then d3/2), then l = 0 with n = 2 (s1/2).
  for (int l = big_n; l >= 0; l -= 2) {
    const int n = (big_n - l) / 2 + 1;
    append_shell(orbits, n, l, l + 1, projections);
    if (l > 0) append_shell(orbits, n, l, l, projections);
  }
}

}  // namespace

std::vector<Orbit> parse_basis_notation(std::string_view notation, Projections projections) {
  return parse_notation({"basis", 1, notation, true}, projections);
}

std::vector<Orbit> parse_notation(const NotationSource& where, Projections projections) {
  const std::string_view notation = where.text;
  Scanner scan(where, 0, notation.size());
  std::vector<Orbit> orbits;
  std::vector<int> columns;  // per orbit, the column of the shell that gave it
  std::string suffix;
  if (where.quote) suffix.append(" in ").append(quoted_field(notation));
  BasisRules rules(
      where.source,
      [&](std::size_t i) {
        return BasisPlace{where.line, columns[i]};
      },
      suffix);
  scan.skip_separators();
  // An empty operand, or one of separators only, is refused at column 1.
  if (scan.at_end()) scan.fail(0, "the basis names no shell");
  while (!scan.at_end()) {
    const std::size_t start = scan.pos();
    if (scan.peek() == 'N') {
      bool up_to = false;
      // N=K gives shell K alone, while N<=K gives every shell from 0 to K: "N<=2" gives N = 0, 1
      // and 2.
      if (scan.peek(1) == '=') {
        scan.advance(2);
      } else if (scan.peek(1) == '<' && scan.peek(2) == '=') {
        up_to = true;
        scan.advance(3);
      } else {
        // The error points at the character after 'N'.
        scan.fail(start + 1, "N=K or N<=K expected for oscillator shells, as in N=3 or N<=6");
      }
      const int high = scan.number("oscillator number");
      for (int big_n = up_to ? 0 : high; big_n <= high; ++big_n) append_oscillator_shell(orbits, big_n, projections);
    } else if (is_digit(scan.peek())) {
      const WrittenShell shell = scan.shell();
      for (const int jh : jh_of(shell)) append_shell(orbits, shell.radial + 1, shell.l, jh, projections);
    } else {
      scan.fail(start, std::string("a shell (as in 0p3/2) or N=K expected, found ").append(shown(scan.peek())));
    }
    // The orbits this item added are [checked, size); each gets the item's starting column before
    // BasisRules sees it, because its place look-up indexes columns.
    const std::size_t checked = columns.size();
    columns.resize(orbits.size(), scan.column(start));
    for (std::size_t i = checked; i < orbits.size(); ++i) rules.add(orbits[i]);
    scan.skip_separators();
  }
  return orbits;
}

// Reads exactly one label within [begin, end): a shell that gives j, one or more blanks, then m=M
// within -j..j. It returns n counted from 1.
Orbit parse_orbit_label(const NotationSource& where, std::size_t begin, std::size_t end) {
  Scanner scan(where, begin, end);
  const std::size_t shell_at = scan.pos();
  if (!is_digit(scan.peek())) scan.fail(shell_at, "an orbit label such as 0d5/2 m=3/2 expected");
  const WrittenShell shell = scan.shell();
  if (!shell.jh) scan.fail(scan.pos(), "an orbit label gives j, as in 0d5/2 m=3/2");
  if (scan.at_end()) scan.fail(scan.pos(), "m=M expected after the shell, as in 0d5/2 m=3/2");
  // A blank is required, so "0d5/2m=3/2" fails at the 'm'.
  if (!is_blank(scan.peek())) scan.fail(scan.pos(), "a blank expected between the shell and m=, as in 0d5/2 m=3/2");
  scan.skip_blanks();
  const std::size_t m_at = scan.pos();
  const int mh = scan.projection();
  // mh runs from 1 - jh to jh: for j = 5/2 (jh 3), m = 7/2 gives mh 4 and fails.
  if (mh > *shell.jh || mh < 1 - *shell.jh) scan.fail(m_at, "m lies beyond j");
  if (!scan.at_end())
    scan.fail(scan.pos(), std::string("unexpected ").append(shown(scan.peek())).append(" after the orbit label"));
  return {shell.radial + 1, shell.l, *shell.jh, mh};
}

}  // namespace spme
