#include "core/orbit_label.hpp"
#include "output/views.hpp"
#include "text/csv_line.hpp"

namespace spme {
namespace {

// compute's columns, then the orbits of row and column by name: after the
// others, so that readers of the first five keep working.
constexpr std::string_view show_csv_header = "set,operator,row,column,value,row_label,column_label\n";

// The label of orbit `index` (from 1), empty for an index the set does not
// hold. Labels hold no comma, quote or line break: no CSV quoting.
const std::string& label_at(const std::vector<std::string>& labels, int index) {
  static const std::string none;
  return index >= 1 && static_cast<std::size_t>(index) <= labels.size() ? labels[static_cast<std::size_t>(index - 1)]
                                                                        : none;
}

}  // namespace

void print_csv(std::ostream& out, const std::vector<BasisListings>& passes) {
  out << show_csv_header;
  std::string line;
  for (const BasisListings& pass : passes)
    for (const BasisSet& set : pass.sets) {
      std::vector<std::string> labels;
      for (const Orbit& orbit : set.orbits) labels.push_back(orbit_label(orbit));
      for (const ReadListing& op : set.operators)
        for (const Entry& e : op.entries) {
          line.clear();
          append_csv_element(line, set.set, op.label, e);
          line.pop_back();  // its line feed, after the labels
          line.append(",").append(label_at(labels, e.row)).append(",").append(label_at(labels, e.column));
          line.push_back('\n');
          out << line;
        }
    }
}

}  // namespace spme
