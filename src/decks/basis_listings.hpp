#pragma once
// A run read back from its files: the orbits of every set from a deck and
// the operator matrices of the set from the listing file written from it.

#include <string>
#include <vector>

#include "decks/deck.hpp"
#include "records/listing_reader.hpp"

namespace spme {

struct BasisSet {
  int set = 0;  // 1 to 4
  std::vector<Orbit> orbits;
  // Every operator the pass computes for the set, in listing order; one
  // whose elements are all negligible has no listed entry.
  std::vector<ReadListing> operators;
};

struct BasisListings {
  DeckKind kind = DeckKind::pass_one;
  std::string deck_file;       // as opened, e.g. "tamu.dat" or "dir/tamu.dat"
  std::string listing_file;    // e.g. "povel1.dat"
  std::vector<BasisSet> sets;  // the sets with orbits, in set order
};

// The labels a pass lists, in listing order: Y0 Y1 Y3 Y2 Y4 JX JY SX (SY SZ
// unless `sx_only`) for pass one, R for pass two.
std::vector<std::string> operator_labels(DeckKind kind, bool sx_only);

// Reads the deck of `kind` in `dir` and then its listing file, both through
// units 1 and 2 of the unit table, which are closed again. Throws
// RecordError when either cannot be read or the listing file is malformed.
BasisListings read_basis_listings(const std::string& dir, DeckKind kind);

}  // namespace spme
