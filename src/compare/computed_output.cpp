#include "compare/computed_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "compare/csv_records.hpp"
#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"
#include "output/component_name.hpp"
#include "text/csv_line.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// The first bytes of every HDF5 file whose superblock stands at its start,
// as the HDF5 output writes it.
constexpr std::string_view hdf5_signature = "\x89HDF\r\n\x1a\n";

// The first `size` bytes of the file at `path`; empty when it cannot be
// read (its reader then says why).
std::string first_bytes(const std::string& path, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes(size, '\0');
  const ssize_t got = ::read(fd, bytes.data(), size);
  ::close(fd);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

}  // namespace

OperandKind operand_kind(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    return std::filesystem::exists(std::filesystem::path(path) / "basis.csv", ignored) ? OperandKind::mtx
                                                                                       : OperandKind::run_directory;
  const std::string start = first_bytes(path, 16);
  if (start.starts_with(hdf5_signature)) return OperandKind::hdf5;
  if (start.starts_with("set,operator,")) return OperandKind::csv;
  if (start.starts_with("{")) return OperandKind::json;
  return OperandKind::listing;
}

ComputedOutput read_computed_output(const std::string& path, OperandKind kind) {
  switch (kind) {
    case OperandKind::csv:
      return read_csv_output(path);
    case OperandKind::mtx:
      return read_matrix_market_output(path);
    case OperandKind::hdf5:
      return read_hdf5_output(path);
    default:
      throw OutputError(path, 0, "not an output of spme compute that diff reads (csv, mtx or hdf5)");
  }
}

std::string read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OutputError(path, 0, std::string("cannot open for reading: ") + std::strerror(errno));
  std::string bytes;
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) break;
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    throw OutputError(path, 0, std::string("cannot read: ") + std::strerror(error));
  }
  ::close(fd);
  return bytes;
}

std::optional<int> integer_from_text(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

BasisTable read_basis_table(const std::string& path) {
  const std::string text = read_whole_file(path);
  CsvRecords records(path, text);
  std::vector<std::string> fields;
  const std::vector<std::string> plain = {"set", "source", "index", "n", "l", "jh", "mh", "label", "projection"};
  std::vector<std::string> standard = plain;
  for (const char* name : {"scheme", "radial_phase", "convention", "oscillator_length"}) standard.emplace_back(name);
  BasisTable table;
  if (!records.next(fields) || (fields != plain && fields != standard))
    throw OutputError(path, 1, "not the header of a basis table (set,source,index,n,l,jh,mh,label,projection...)");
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
      const std::size_t column = k == 0 ? 0 : k + 1;
      const std::optional<int> number = integer_from_text(fields[column]);
      if (!number)
        throw OutputError(path, line, "the " + plain[column] + " \"" + fields[column] + "\" is not an integer");
      numbers[k] = *number;
    }
    const auto [set, index, n, l, jh, mh] = numbers;
    if (table.standard) {
      OutputConventions read;
      const auto scheme = scheme_named(fields[9]);
      const auto phase = radial_phase_named(fields[10]);
      const auto convention = fields[11].empty() ? std::optional(Convention::edmonds) : convention_named(fields[11]);
      const auto length = number_from_text(fields[12]);
      if (!scheme || *scheme == Scheme::half || !phase || !convention || !length)
        throw OutputError(path, line,
                          "not the scheme and conventions of standard operators: \"" + fields[9] + "," + fields[10] +
                              "," + fields[11] + "," + fields[12] + "\"");
      read = {.scheme = *scheme, .radial_phase = *phase, .convention = *convention, .length = *length};
      const OutputConventions& had = table.conventions;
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
    if (index == 1) {
      table.bases.push_back(SetBasis{.set = set, .orbits = {}});
    } else if (last == table.bases.rend() || static_cast<std::size_t>(index) != last->orbits.size() + 1) {
      throw OutputError(path, line,
                        "orbit " + std::to_string(index) + " of set " + std::to_string(set) + " where " +
                            std::to_string(last == table.bases.rend() ? 1 : last->orbits.size() + 1) + " was expected");
    }
    SetBasis& basis = index == 1 ? table.bases.back() : *last;
    basis.orbits.push_back(Orbit{.n = n, .l = l, .jh = jh, .mh = mh});
    first = false;
  }
  // A deck pair's set given twice with one basis stands once.
  std::vector<SetBasis> distinct;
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

std::size_t orbit_count(const std::vector<SetBasis>& bases, int set) {
  std::size_t count = 0;
  for (const SetBasis& basis : bases)
    if (basis.set == set) count = std::max(count, basis.orbits.size());
  return count;
}

ReadListing& ElementGatherer::listing(int set, const std::string& label, std::optional<int> mu) {
  if (have_last_ && last_set_ == set && last_mu_ == mu && last_label_ == label) return listings_[last_].second;
  const std::string name = component_name(ComputedOperator{.label = label, .threshold = 0.0, .elements = {}, .mu = mu});
  const auto [at, added] = index_.try_emplace({set, name}, listings_.size());
  if (added) listings_.emplace_back(set, ReadListing{.label = name, .entries = {}, .first_record = 0});
  have_last_ = true;
  last_ = at->second;
  last_set_ = set;
  last_label_ = label;
  last_mu_ = mu;
  return listings_[last_].second;
}

void ElementGatherer::add(int set, const std::string& label, std::optional<int> mu, const Entry& entry,
                          std::string text, long line) {
  const std::size_t count = orbit_count(bases_, set);
  const auto fail = [&](const std::string& problem) {
    throw OutputError(file_, line, "set " + std::to_string(set) + " " + label + ": " + problem);
  };
  if (count == 0) fail("an element of a set that the basis does not hold");
  const auto inside = [count](int k) { return k >= 1 && static_cast<std::size_t>(k) <= count; };
  if (!inside(entry.row) || !inside(entry.column))
    fail("element (" + std::to_string(entry.row) + "," + std::to_string(entry.column) + ") outside the " +
         std::to_string(count) + " orbits of the set");
  ReadListing& read = listing(set, label, mu);
  read.entries.push_back(entry);
  read.value_texts.push_back(std::move(text));
}

ComparedSide ElementGatherer::finish() && {
  ComparedSide side;
  std::vector<std::size_t> order;
  for (auto& [set, read] : listings_) {
    const auto before = [&](std::size_t x, std::size_t y) {
      const Entry& a = read.entries[x];
      const Entry& b = read.entries[y];
      return a.row < b.row || (a.row == b.row && a.column < b.column);
    };
    order.resize(read.entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The writers give every matrix row by row: sorted already, as a rule.
    if (!std::is_sorted(order.begin(), order.end(), before)) {
      std::stable_sort(order.begin(), order.end(), before);
      ReadListing sorted{.label = read.label, .entries = {}, .first_record = 0};
      for (const std::size_t k : order) {
        sorted.entries.push_back(read.entries[k]);
        sorted.value_texts.push_back(std::move(read.value_texts[k]));
      }
      read = std::move(sorted);
    }
    for (std::size_t k = 1; k < read.entries.size(); ++k) {
      const Entry& e = read.entries[k];
      if (e.row == read.entries[k - 1].row && e.column == read.entries[k - 1].column)
        throw OutputError(file_, 0,
                          "set " + std::to_string(set) + " " + read.label + ": element (" + std::to_string(e.row) +
                              "," + std::to_string(e.column) + ") given twice");
    }
    auto in_side = std::find_if(side.begin(), side.end(), [set = set](const ComparedSet& s) { return s.set == set; });
    if (in_side == side.end()) {
      side.push_back(ComparedSet{.set = set, .orbit_count = std::nullopt, .orbits = std::nullopt, .listings = {}});
      in_side = side.end() - 1;
    }
    in_side->listings.push_back(std::move(read));
  }
  std::stable_sort(side.begin(), side.end(), [](const ComparedSet& x, const ComparedSet& y) { return x.set < y.set; });
  return side;
}

}  // namespace spme
