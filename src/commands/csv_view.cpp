/*
 * Writes every element of each pass, set and operator as one CSV line under a single header,
 * values in their shortest text.
 */
#include "commands/number_text.hpp"
#include "commands/views.hpp"

namespace spme {

void print_csv(std::ostream& out, const std::vector<BasisListings>& passes) {
  out << "set,operator,row,column,value\n";
  for (const BasisListings& pass : passes)
    for (const BasisSet& set : pass.sets)
      for (const ReadListing& op : set.operators)
        for (const Entry& e : op.entries)
          out << set.set << ',' << op.label << ',' << e.row << ',' << e.column << ',' << shortest_text(e.value)
              << '\n';
}

}  // namespace spme
