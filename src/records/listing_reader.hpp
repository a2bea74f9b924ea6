#pragma once
// Reads the listing files of a run back into per-set, per-operator lists of
// (row, column, value) entries, checking on the way that every record stands
// where the writer puts it: echo, listings, projection table and orbit values
// in their order, record counters 1, 2, ... and 0 on the final record, fill
// entries only at the end of a final record, labels in listing order, entries
// inside the lower triangle of their set in row-major order.
//
// A listing file does not say how many orbits its sets hold or whether its
// deck switched SY and SZ off: the reader takes that from the deck.

#include <array>
#include <string>
#include <vector>

#include "records/listing.hpp"

namespace spme {

// One operator's listing as read back.
struct ReadListing {
  std::string label;           // "Y0" ... "SZ", or "R"
  std::vector<Entry> entries;  // in file order: row-major over the lower triangle
  long first_record = 0;       // number of its first record in the file
  // The value field of each entry as written, parallel to `entries`.
  std::vector<std::string> value_texts = {};
};

// The listings of one orbit set, in file order; an operator without a
// listing (every element negligible) has no entry here.
struct SetListings {
  int set = 0;          // 1 to 4
  int orbit_count = 0;  // orbits in the set; 0 for a count of 0 or less
  std::vector<ReadListing> listings;
};

using ListingFile = std::array<SetListings, 4>;

// What the reader needs of the deck behind a listing file.
struct ListingShape {
  std::array<int, 4> counts{};  // the header's set counts
  bool sx_only = false;         // pass one: spin-extent flag 1, no SY or SZ
};

// Reads "povel1.dat" from input unit `unit` to its end. Per set: the orbit
// echo, any messages of the Gamma function, the listings Y0 Y1 Y3 Y2 Y4 JX
// JY, the projection table, the listings SX SY SZ and the orbit values.
// Throws RecordError where the file departs from that layout.
ListingFile read_pass_one_listings(int unit, const ListingShape& shape);

// Reads "povel2.dat" from input unit `unit` to its end: one R listing for
// each set with a positive count, in set order. The records do not name
// their set, so listings go to the sets with orbits in order; a set whose r²
// elements are all negligible (which a set of physical orbits never is: its
// diagonal is positive) would pass its place to the next one.
ListingFile read_pass_two_listings(int unit, const ListingShape& shape);

}  // namespace spme
