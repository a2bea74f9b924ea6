#include "output/views.hpp"
#include "text/csv_line.hpp"

namespace spme {

void print_csv(std::ostream& out, const std::vector<BasisListings>& passes) {
  out << csv_element_header;
  std::string line;
  for (const BasisListings& pass : passes)
    for (const BasisSet& set : pass.sets)
      for (const ReadListing& op : set.operators)
        for (const Entry& e : op.entries) {
          line.clear();
          append_csv_element(line, set.set, op.label, e);
          out << line;
        }
}

}  // namespace spme
