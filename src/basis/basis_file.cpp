// Basis files: one orbit per line, as the deck's four integers "n l jh mh"
// (n from 1) or as a label "0d5/2 m=3/2" (n from 0), either one optionally
// followed by the orbit's value. Blank lines and everything from "#" on are
// ignored.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "basis/basis.hpp"
#include "basis/notation.hpp"
#include "basis/validation.hpp"
#include "records/record_error.hpp"

namespace spme {
namespace {

// Half-open byte range [begin, end) of one word within the line's text.
struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Words are split on spaces and tabs only, so any other byte, such as a control character, belongs
// to a word; an all-blank line gives no tokens.
std::vector<Token> tokens_of(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    const std::size_t begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tokens.push_back({begin, i});
  }
  return tokens;
}

// Succeeds only when from_chars consumes the whole text: "3x", a leading blank or '+', and an
// out-of-range number all fail. For double it also accepts forms such as "1e3", "inf" and "nan",
// hence the finiteness check on values.
template <typename Number>
bool parse_whole(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Reads one comment-stripped line that has at least one word. It keeps a reference to the caller's
// path, so it must not outlive that string.
class LineReader {
 public:
  LineReader(const std::string& path, long line, std::string_view text) : path_(path), line_(line), text_(text) {}

  // Columns count from 1: byte offset 0 is column 1, and fail(text_.size()) points just past the
  // last character.
  [[noreturn]] void fail(std::size_t at, const std::string& problem) const {
    throw BasisError(path_, line_, static_cast<int>(at) + 1, problem);
  }
  std::string_view piece(const Token& token) const { return text_.substr(token.begin, token.end - token.begin); }

  // tokens[0] is read unguarded, which relies on the caller skipping lines without words.
  BasisEntry entry() {
    const std::vector<Token> tokens = tokens_of(text_);
    BasisEntry entry;
    entry.line = line_;
    int whole = 0;
    std::size_t used = 0;
    // A whole-number first word selects the four-integer form; a label such as "0d5/2" is not a
    // whole number and takes the other branch.
    if (parse_whole(piece(tokens[0]), whole)) {
      static constexpr const char* names[] = {"n", "l", "jh", "mh"};
      int numbers[4] = {};
      for (std::size_t k = 0; k < 4; ++k) {
        if (k >= tokens.size())
          fail(text_.size(),
               std::string(names[k]).append(" expected: a line holds n l jh mh, or a label such as 0d5/2 m=3/2"));
        if (!parse_whole(piece(tokens[k]), numbers[k]))
          fail(tokens[k].begin,
               std::string(names[k]).append(" is not a whole number: ").append(quoted_field(piece(tokens[k]))));
      }
      entry.orbit = {numbers[0], numbers[1], numbers[2], numbers[3]};
      used = 4;
    } else {
      // The label is the shell and its m, two words.
      const NotationSource where{path_, line_, text_, false};
      // The label's span runs to the end of the second word, or of the first when there is only
      // one, so the label parser itself reports a missing m= at the right column.
      const std::size_t end = tokens.size() > 1 ? tokens[1].end : tokens[0].end;
      entry.orbit = parse_orbit_label(where, tokens[0].begin, end);
      used = 2;
    }
    // At most one word follows the orbit, its value: "1 0 1 1 0.5" gives 0.5, while "1 0 1 1 0.5
    // x" fails at the 'x'.
    if (used < tokens.size()) {
      double value = 0.0;
      if (!parse_whole(piece(tokens[used]), value) || !std::isfinite(value))
        fail(tokens[used].begin,
             std::string("the orbit value is not a finite number: ").append(quoted_field(piece(tokens[used]))));
      entry.value = value;
      ++used;
    }
    if (used < tokens.size())
      fail(tokens[used].begin, std::string("unexpected ")
                                   .append(quoted_field(piece(tokens[used])))
                                   .append(" after the orbit and its value"));
    return entry;
  }

 private:
  const std::string& path_;
  long line_;
  std::string_view text_;
};

// A directory is refused by name before the stream is opened. Reading in binary keeps "\r\n"
// intact for the line splitter.
std::string contents_of(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw BasisError(path, 0, 0, "cannot read: is a directory");
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  // An empty file leaves the contents empty; only the file stream's own state decides whether
  // reading failed.
  if (file) bytes << file.rdbuf();
  if (!file || file.bad()) throw BasisError(path, 0, 0, std::string("cannot read: ").append(std::strerror(errno)));
  return std::move(bytes).str();
}

}  // namespace

// Every newline advances the line number, blank and comment lines included, so reported lines
// match the file. A final newline adds no empty line. Each line is parsed before validate_basis
// runs, so a syntax error is reported before any rule that spans several orbits.
std::vector<BasisEntry> read_basis_entries(const std::string& path) {
  const std::string contents = contents_of(path);
  std::vector<BasisEntry> entries;
  std::string_view rest = contents;
  long line = 0;
  while (!rest.empty()) {
    ++line;
    const std::size_t newline = rest.find('\n');
    std::string_view text = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
    // One trailing '\r' of a CRLF line is dropped before the comment is cut.
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    if (tokens_of(text).empty()) continue;
    entries.push_back(LineReader(path, line, text).entry());
  }
  std::vector<Orbit> orbits;
  orbits.reserve(entries.size());
  for (const BasisEntry& entry : entries) orbits.push_back(entry.orbit);
  // Each orbit is placed at its file line with column 0, so a rule's message leaves the column
  // out.
  validate_basis(orbits, path, [&](std::size_t i) { return BasisPlace{entries[i].line, 0}; });
  return entries;
}

std::vector<Orbit> read_basis_file(const std::string& path) {
  std::vector<Orbit> orbits;
  for (const BasisEntry& entry : read_basis_entries(path)) orbits.push_back(entry.orbit);
  return orbits;
}

// Projections apply only to notation; a basis file lists its orbits one by one.
std::vector<Orbit> read_basis(std::string_view operand, bool from_file, Projections projections) {
  if (from_file) return read_basis_file(std::string(operand));
  return parse_basis_notation(operand, projections);
}

// Exact, case-sensitive match; any other name gives no value.
std::optional<Projections> projections_named(std::string_view name) {
  if (name == "positive") return Projections::positive;
  if (name == "all") return Projections::all;
  return std::nullopt;
}

}  // namespace spme
