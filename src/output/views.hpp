#pragma once
// The ways `spme show` prints matrices read back from a run.

#include <ostream>
#include <string>
#include <vector>

#include "decks/basis_listings.hpp"

namespace spme {

// Per set and operator, the dense lower triangle with the orbits as row and
// column headers; elements that are not listed show as 0.
void print_table(std::ostream& out, const std::vector<BasisListings>& passes);

// One line per listed element: set,operator,row,column,value,row_label,
// column_label, after a header line; the labels name the orbits of row and
// column as print_table does ("0d5/2 m=3/2"). Values not finite show as
// NaN, Infinity, -Infinity.
void print_csv(std::ostream& out, const std::vector<BasisListings>& passes);

// One JSON document: per pass its files and sets, per set its orbits and
// operators, per operator the listed [row, column, value] triples. Values
// not finite, which JSON numbers cannot hold, are the strings "NaN",
// "Infinity" and "-Infinity".
void print_json(std::ostream& out, const std::vector<BasisListings>& passes);

// A standalone SVG heat map of one operator of one set: one cell per listed
// element on a signed colour scale (blue negative, red positive, grey for
// NaN), the orbits as axis labels.
std::string svg_heat_map(const BasisSet& set, const ReadListing& op, const std::string& title);

}  // namespace spme
