// The Matrix Market output of compute: a directory holding basis.csv and
// one coordinate file "set<s>_<operator>.mtx" per set and operator, whose
// comment names the operator (and the component of a standard tensor) and
// its set: "% spme 1.0: operator r^2Y_2 of set 1, values exact, component
// mu = -1". The file name drops the '^' of an operator's name, so the
// comment is what names it.
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"
#include "support/paths.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// The first line must equal this exactly. Lines are split only at '\n', so a banner ending in '\r'
// does not match.
constexpr std::string_view banner = "%%MatrixMarket matrix coordinate real general";
// With the comment "% spme 1.0: operator r^2Y_2 of set 1, values exact, component mu = -1", these
// phrases yield label "r^2Y_2", set 1 and mu -1.
constexpr std::string_view operator_words = ": operator ";
constexpr std::string_view set_words = " of set ";
constexpr std::string_view component_words = ", component mu = ";

// The fields of a line separated by blanks.
std::vector<std::string_view> words(std::string_view line) {
  // Splits at blanks, tabs and carriage returns, so "  3 4\t5\r" gives "3", "4", "5". The std::min
  // turns an npos end into the line's end.
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

struct Named {
  std::string label;
  int set = 0;
  std::optional<int> mu;
};

// The operator, set and component a comment line names, when it is spme's.
std::optional<Named> named_by(std::string_view comment) {
  // Any comment not starting with this prefix names nothing, so a later comment can still name the
  // matrix.
  if (!comment.starts_with("% spme ")) return std::nullopt;
  const std::size_t op = comment.find(operator_words);
  if (op == std::string_view::npos) return std::nullopt;
  const std::size_t label_at = op + operator_words.size();
  const std::size_t of = comment.find(set_words, label_at);
  if (of == std::string_view::npos) return std::nullopt;
  Named named{.label = std::string(comment.substr(label_at, of - label_at)), .set = 0, .mu = std::nullopt};
  const std::string_view rest = comment.substr(of + set_words.size());
  // The set is the text up to the first comma, or the whole rest when there is none; text that is
  // not a whole integer rejects the comment.
  const std::optional<int> set = integer_from_text(rest.substr(0, rest.find(',')));
  if (!set) return std::nullopt;
  named.set = *set;
  if (const std::size_t mu = rest.find(component_words); mu != std::string_view::npos) {
    const std::string_view digits = rest.substr(mu + component_words.size());
    // The digits end at a comma, point or blank. A component phrase whose number cannot be read
    // makes the comment name nothing.
    named.mu = integer_from_text(digits.substr(0, digits.find_first_of(",. ")));
    if (!named.mu) return std::nullopt;
  }
  return named;
}

void read_matrix(const std::string& path, ElementGatherer& gatherer, const std::vector<SetBasis>& bases) {
  const std::string text = read_whole_file(path);
  std::string_view rest = text;
  long line_number = 0;
  // Yields each '\n'-ended line plus a final line without one. A trailing newline leaves rest
  // empty, so no empty last line is produced.
  const auto next_line = [&](std::string_view& line) {
    if (rest.empty()) return false;
    const std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++line_number;
    return true;
  };
  std::string_view line;
  if (!next_line(line) || line != banner) throw OutputError(path, 1, "not the banner \"" + std::string(banner) + "\"");
  std::optional<Named> named;
  bool sized = false;
  long declared = 0;
  long entries = 0;
  while (next_line(line)) {
    if (line.starts_with("%")) {
      // Only the first comment that names something counts; later % lines are skipped, even
      // between entries.
      if (!named) named = named_by(line);
      continue;
    }
    const std::vector<std::string_view> fields = words(line);
    if (fields.empty()) continue;
    if (!named)
      throw OutputError(path, line_number,
                        "no comment before it names the operator (\"% spme ...: operator Y0 of set 1\")");
    if (fields.size() != 3)
      throw OutputError(path, line_number, std::to_string(fields.size()) + " fields where 3 were expected");
    // The first data line after the naming comment must be the size line; every line after it is
    // an entry.
    if (!sized) {
      const std::optional<int> rows = integer_from_text(fields[0]);
      const std::optional<int> columns = integer_from_text(fields[1]);
      const std::optional<int> count = integer_from_text(fields[2]);
      const std::size_t orbits = orbit_count(bases, named->set);
      if (!rows || !columns || !count || *count < 0)
        throw OutputError(path, line_number, "not the size line \"rows columns entries\"");
      // Set 2 with 14 orbits in basis.csv needs "14 14 count". A negative size, once cast to
      // size_t, can never match.
      if (static_cast<std::size_t>(*rows) != orbits || static_cast<std::size_t>(*columns) != orbits)
        throw OutputError(path, line_number,
                          "a " + std::string(fields[0]) + " by " + std::string(fields[1]) + " matrix where set " +
                              std::to_string(named->set) + " of basis.csv has " + std::to_string(orbits) + " orbits");
      declared = *count;
      sized = true;
      continue;
    }
    const std::optional<int> row = integer_from_text(fields[0]);
    const std::optional<int> column = integer_from_text(fields[1]);
    const std::optional<double> value = number_from_text(fields[2]);
    if (!row || !column || !value) throw OutputError(path, line_number, "not an entry \"row column value\"");
    // Counting before add rejects an extra entry before it reaches the gatherer.
    if (++entries > declared)
      throw OutputError(path, line_number, "more entries than the " + std::to_string(declared) + " declared");
    gatherer.add(named->set, named->label, named->mu, Entry{.row = *row, .column = *column, .value = *value},
                 std::string(fields[2]), line_number);
  }
  if (!sized) throw OutputError(path, 0, "no size line");
  if (entries != declared)
    throw OutputError(path, 0,
                      std::to_string(entries) + " entries where " + std::to_string(declared) + " were declared");
}

}  // namespace

// basis.csv is read first, because each matrix's size and every element's row and column are
// checked against its bases.
ComputedOutput read_matrix_market_output(const std::string& directory) {
  BasisTable table = read_basis_table(path_in(directory, "basis.csv"));
  std::vector<std::string> names;
  std::error_code error;
  // A directory that cannot be opened sets error and leaves the loop empty; the failure is
  // reported after the loop.
  for (const auto& item : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = item.path().filename().string();
    if (name.starts_with("set") && name.ends_with(".mtx")) names.push_back(name);
  }
  if (error) throw OutputError(directory, 0, "cannot list the directory: " + error.message());
  // The sort is by name, so "set10_..." comes before "set2_..."; finish still orders the listings
  // by set.
  std::sort(names.begin(), names.end());
  ElementGatherer gatherer(directory, table.bases);
  for (const std::string& name : names) {
    const std::string path = path_in(directory, name);
    // Points the gatherer at the file now being read, so its errors name that file. The reset
    // after the loop makes errors from finish, such as an element given twice, name the directory.
    gatherer.reading(path);
    read_matrix(path, gatherer, table.bases);
  }
  gatherer.reading(directory);
  return ComputedOutput{
      .conventions = table.conventions, .bases = std::move(table.bases), .side = std::move(gatherer).finish()};
}

}  // namespace spme
