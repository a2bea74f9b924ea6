#pragma once
// What the readers of compute's outputs share: a file read whole, the basis
// table (the CSV's companion and the Matrix Market directory's basis.csv),
// the gathering of elements into listings, and one reader per format.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/computed_output.hpp"

namespace spme {

// The bytes of the file at `path`. Throws OutputError.
std::string read_whole_file(const std::string& path);

// An integer field written by the writers (digits, a leading minus), whole.
std::optional<int> integer_from_text(std::string_view text);

// The basis table at `path`: "set,source,index,n,l,jh,mh,label,projection",
// for the standard operators followed by
// ",scheme,radial_phase,convention,oscillator_length", then one line per
// orbit. Throws OutputError.
struct BasisTable {
  std::vector<SetBasis> bases;
  OutputConventions conventions;
  bool standard = false;  // the header has the standard operators' columns
};
BasisTable read_basis_table(const std::string& path);

// The orbits of set `set`: 0 when the basis has none.
// A set given twice (two bases of a deck pair) counts its larger basis.
std::size_t orbit_count(const std::vector<SetBasis>& bases, int set);

// Collects the elements of one output, checking each against the basis,
// into the listings of compare_sides.
class ElementGatherer {
 public:
  ElementGatherer(std::string file, const std::vector<SetBasis>& bases) : file_(std::move(file)), bases_(bases) {}

  // One element of operator `label` (component `mu` of a standard tensor)
  // of set `set`, `text` its value as written; `line` places it in the
  // file for the diagnostics (0: nowhere). Throws OutputError for a set
  // without a basis or a row or column outside it.
  void add(int set, const std::string& label, std::optional<int> mu, const Entry& entry, std::string text, long line);

  // The listings, per set in set order, sorted by row and column. Throws
  // OutputError for an element given twice.
  ComparedSide finish() &&;

  // The file the elements added from now on come from, for the diagnostics
  // (a Matrix Market directory gives one file per matrix).
  void reading(std::string file) { file_ = std::move(file); }

 private:
  ReadListing& listing(int set, const std::string& label, std::optional<int> mu);

  std::string file_;
  const std::vector<SetBasis>& bases_;
  std::vector<std::pair<int, ReadListing>> listings_;  // in the order first met
  std::map<std::pair<int, std::string>, std::size_t> index_;
  // The listing of the element before, most often the next one's too.
  bool have_last_ = false;
  std::size_t last_ = 0;
  int last_set_ = 0;
  std::string last_label_;
  std::optional<int> last_mu_;
};

ComputedOutput read_csv_output(const std::string& path);
ComputedOutput read_matrix_market_output(const std::string& directory);
// Throws FileError when this build has no HDF5.
ComputedOutput read_hdf5_output(const std::string& path);

}  // namespace spme
