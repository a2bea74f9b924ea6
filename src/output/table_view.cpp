/*
 * Prints read-back listings as dense text matrices. print_table walks the passes, sets and
 * operators and hands each operator to print_matrix, with a blank line between matrices.
 * print_matrix renders each listed value once into a map keyed by (row, column) and sizes one
 * common column width from labels and values. It then prints a header line, a row of column labels
 * and each lower-triangle row, with 0 for unlisted places.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "core/orbit_label.hpp"
#include "output/views.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// Right-aligns text in width; text as wide or wider is printed whole, never cut.
void pad_left(std::ostream& out, const std::string& text, std::size_t width) {
  out << std::string(width > text.size() ? width - text.size() : 0, ' ') << text;
}

void print_matrix(std::ostream& out, const BasisListings& pass, const BasisSet& set, const ReadListing& op) {
  const std::size_t n = set.orbits.size();
  std::vector<std::string> labels;
  for (const Orbit& o : set.orbits) labels.push_back(orbit_label(o));
  std::map<std::pair<int, int>, std::string> values;
  // Keyed by 1-based (row, column); a repeated place keeps the last entry's text.
  for (const Entry& e : op.entries) values[{e.row, e.column}] = shortest_text(e.value);

  // One width for every column, at least 1, so columns line up whatever the label or value
  // lengths.
  std::size_t width = 1;
  for (const std::string& label : labels) width = std::max(width, label.size());
  for (const auto& [place, text] : values) width = std::max(width, text.size());
  const std::size_t index_width = std::to_string(n).size();
  std::size_t label_width = 0;
  for (const std::string& label : labels) label_width = std::max(label_width, label.size());

  out << pass.deck_file << " set " << set.set << ": " << op.label << " (" << op.entries.size() << " of "
      << n * (n + 1) / 2 << " elements listed in " << pass.listing_file << ")\n";
  out << std::string(index_width + 2 + label_width, ' ');
  for (const std::string& label : labels) {
    out << "  ";
    pad_left(out, label, width);
  }
  out << '\n';
  for (std::size_t i = 0; i < n; ++i) {
    pad_left(out, std::to_string(i + 1), index_width);
    out << "  " << labels[i] << std::string(label_width - labels[i].size(), ' ');
    // Only j <= i is looked up, so entries listed above the diagonal are not printed.
    for (std::size_t j = 0; j <= i; ++j) {
      const auto found = values.find({static_cast<int>(i + 1), static_cast<int>(j + 1)});
      out << "  ";
      pad_left(out, found != values.end() ? found->second : "0", width);
    }
    out << '\n';
  }
}

}  // namespace

void print_table(std::ostream& out, const std::vector<BasisListings>& passes) {
  bool first = true;
  for (const BasisListings& pass : passes) {
    for (const BasisSet& set : pass.sets) {
      for (const ReadListing& op : set.operators) {
        // A blank line goes only between matrices, never before the first.
        if (!first) out << '\n';
        print_matrix(out, pass, set, op);
        first = false;
      }
    }
  }
}

}  // namespace spme
