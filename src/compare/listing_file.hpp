#pragma once
// A listing file read on its own, without the deck it was written from.
//
// The file says which pass wrote it: a pass-two file holds nothing but
// 72-column listing records, a pass-one file begins with the orbit echo of
// set 1, which is never 72 columns wide. What a deck would tell the reader
// is taken from the file:
// - pass one: each set's orbit count from its orbit echo (seven orbits to a
//   record of 70 columns; one empty record for a set without orbits), and SY
//   and SZ are accepted whether or not they are listed;
// - pass two: the records do not name their set, so the R listings are taken
//   as those of sets 1, 2, ... in file order, each with up to 99 orbits (the
//   most a row field can name); their orbit counts stay unknown.

#include <string>

#include "decks/deck.hpp"
#include "records/listing_reader.hpp"

namespace spme {

struct LooseListingFile {
  DeckKind kind = DeckKind::pass_one;
  ListingShape shape;  // as inferred from the file
  ListingFile file;
};

// Reads the listing file at `path`. Throws RecordError when it cannot be
// opened or read, or departs from the layout of either pass.
LooseListingFile read_listing_file(const std::string& path);

// The same from a file's bytes already in memory, `name` naming it in
// diagnostics.
LooseListingFile read_listing_bytes(const std::string& name, std::string_view bytes);

}  // namespace spme
