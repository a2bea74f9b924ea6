// The basis table of compute's CSV output (its basis companion) and of its
// Matrix Market directory (basis.csv), read back.
#include <algorithm>
#include <array>

#include "compare/csv_records.hpp"
#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"
#include "records/record_error.hpp"
#include "text/number_text.hpp"

namespace spme {

// Reads the whole CSV at `path`. The header must be either the nine plain columns or those nine
// followed by the four convention columns. Each later line gives a set, the orbit's index in that
// set and its quantum numbers. Every fault throws OutputError with the line it is on.
BasisTable read_basis_table(const std::string& path) {
  const std::string text = read_whole_file(path);
  CsvRecords records(path, text);
  std::vector<std::string> fields;
  // The column positions used below follow this order: set 0, index 2, n to mh 3 to 6, and the
  // conventions 9 to 12.
  const std::vector<std::string> plain = {"set", "source", "index", "n", "l", "jh", "mh", "label", "projection"};
  std::vector<std::string> standard = plain;
  for (const char* name : {"scheme", "radial_phase", "convention", "oscillator_length"}) standard.emplace_back(name);
  BasisTable table;
  if (!records.next(fields) || (fields != plain && fields != standard))
    throw OutputError(path, 1, "not the header of a basis table (set,source,index,n,l,jh,mh,label,projection...)");
  // Only the standard header carries conventions. With the plain header the table keeps the
  // default conventions, whose scheme is half.
  table.standard = fields == standard;
  const std::size_t columns = fields.size();
  bool first = true;
  while (records.next(fields)) {
    const long line = records.line();
    if (fields.size() != columns)
      throw OutputError(path, line,
                        std::to_string(fields.size()) + " fields where the header has " + std::to_string(columns));
    std::array<int, 6> numbers{};  // set index n l jh mh
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      // Skips column 1 (source): k 0 reads column 0 (set), k 1 reads column 2 (index) and k 5
      // reads column 6 (mh).
      const std::size_t column = k == 0 ? 0 : k + 1;
      const std::optional<int> number = integer_from_text(fields[column]);
      if (!number)
        throw OutputError(path, line,
                          "the " + plain[column] + " " + quoted_field(fields[column]) + " is not an integer");
      numbers[k] = *number;
    }
    const auto [set, index, n, l, jh, mh] = numbers;
    if (table.standard) {
      OutputConventions read;
      const auto scheme = scheme_named(fields[9]);
      const auto phase = radial_phase_named(fields[10]);
      // An empty convention field is read as edmonds.
      const auto convention = fields[11].empty() ? std::optional(Convention::edmonds) : convention_named(fields[11]);
      const auto length = number_from_text(fields[12]);
      // The half scheme is rejected: a standard table must name a scheme of standard operators.
      if (!scheme || *scheme == Scheme::half || !phase || !convention || !length)
        throw OutputError(path, line,
                          "not the scheme and conventions of standard operators: " +
                              quoted_field(fields[9] + "," + fields[10] + "," + fields[11] + "," + fields[12]));
      read = {.scheme = *scheme, .radial_phase = *phase, .convention = *convention, .length = *length};
      const OutputConventions& had = table.conventions;
      // The first data line sets the table's conventions. Each later line must repeat them
      // exactly, and the length is compared with `!=`.
      if (first) {
        table.conventions = read;
      } else if (read.scheme != had.scheme || read.radial_phase != had.radial_phase ||
                 read.convention != had.convention || read.length != had.length) {
        throw OutputError(path, line, "other conventions than the lines before");
      }
    }
    // Each set's orbits counted from 1; a count starting again at 1 is a
    // second basis of the set.
    const auto last = std::find_if(table.bases.rbegin(), table.bases.rend(),
                                   [set = set](const SetBasis& basis) { return basis.set == set; });
    // Index 1 always opens a new basis of the set. Any other index must extend that set's latest
    // basis by one, even when lines of other sets came in between. For example, after set 2 has 3
    // orbits, only index 4 is accepted.
    if (index == 1) {
      table.bases.push_back(SetBasis{.set = set, .orbits = {}});
    } else if (last == table.bases.rend() || static_cast<std::size_t>(index) != last->orbits.size() + 1) {
      throw OutputError(path, line,
                        "orbit " + std::to_string(index) + " of set " + std::to_string(set) + " where " +
                            std::to_string(last == table.bases.rend() ? 1 : last->orbits.size() + 1) + " was expected");
    }
    // After push_back, `last` may no longer be valid, so a new basis is reached through back()
    // instead.
    SetBasis& basis = index == 1 ? table.bases.back() : *last;
    basis.orbits.push_back(Orbit{.n = n, .l = l, .jh = jh, .mh = mh});
    first = false;
  }
  // A deck pair's set given twice with one basis stands once.
  std::vector<SetBasis> distinct;
  // Keeps the first of any bases with the same set and the same orbit list, compared on quantum
  // numbers and length. Bases that differ all stay, in read order. Moving out of `table.bases` is
  // harmless because the vector is replaced right after.
  for (SetBasis& basis : table.bases) {
    const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const SetBasis& other) {
      return other.set == basis.set && std::equal(other.orbits.begin(), other.orbits.end(), basis.orbits.begin(),
                                                  basis.orbits.end(), [](const Orbit& x, const Orbit& y) {
                                                    return x.n == y.n && x.l == y.l && x.jh == y.jh && x.mh == y.mh;
                                                  });
    });
    if (!seen) distinct.push_back(std::move(basis));
  }
  table.bases = std::move(distinct);
  return table;
}

// The largest orbit count among the set's bases, or 0 when the set has none. Bases of 30 and 40
// orbits give 40.
std::size_t orbit_count(const std::vector<SetBasis>& bases, int set) {
  std::size_t count = 0;
  for (const SetBasis& basis : bases)
    if (basis.set == set) count = std::max(count, basis.orbits.size());
  return count;
}

}  // namespace spme
