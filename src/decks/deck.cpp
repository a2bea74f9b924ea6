/*
 * Reads a deck record by record, as its pass does: a header of set counts and flags, then each
 * set's orbit records, and in pass one its orbit-value records too. The number of the first record
 * of each is noted, so that diagnostics can map an orbit index back to a record and columns. Any
 * RecordError stops the read and is kept in the deck, beside whatever was read before it. The
 * record layouts are parsed once, on first use, and shared by every read.
 */
#include "decks/deck.hpp"

#include <algorithm>

#include "records/format.hpp"
#include "records/record_io.hpp"
#include "records/unit_scope.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

// The orbit layout repeats a 2X,4I2 group seven times: 2 + 4 × 2 = 10 columns per orbit and seven
// orbits per record. Both place functions below depend on these two numbers.
constexpr int orbits_per_record = 7;
constexpr int orbit_columns = 10;

const Format& header_format(DeckKind kind) {
  // Pass one's header has a sixth field, the spin-extent flag; pass two's ends at the phase flag.
  static const Format pass_one{"(6I2)"};
  static const Format pass_two{"(5I2)"};
  return kind == DeckKind::pass_one ? pass_one : pass_two;
}

// The record layouts, parsed at the first use rather than at the start of
// every process: most commands never read or write these records.
struct DeckFormats {
  Format orbit{"(7(2X,4I2))"};
  Format orbit_value{"(7F10.5)"};
};

const DeckFormats& formats() {
  static const DeckFormats parsed;
  return parsed;
}

// The record about to be read: one past the last record the unit has consumed.
long next_record(int unit) { return units().input(unit).record_number() + 1; }

void read_orbits(int unit, DeckSet& set) {
  // A negative header count is read as zero orbits. The record number is taken before reading, so
  // it names the first orbit record.
  const auto n = static_cast<std::size_t>(std::max(set.count, 0));
  set.orbit_record = next_record(unit);
  set.orbits.assign(n, Orbit{});
  std::vector<Place> places;
  places.reserve(4 * n);
  // Each orbit gives four places in n, l, jh, mh order, matching the four I2 fields of its group.
  // Nine orbits give 36 places, which the layout spreads over two records (7 + 2 orbits).
  for (Orbit& orbit : set.orbits) places.insert(places.end(), {&orbit.n, &orbit.l, &orbit.jh, &orbit.mh});
  read_records(unit, formats().orbit, places);
  set.orbits_read = true;
}

void read_values(int unit, DeckSet& set) {
  set.value_record = next_record(unit);
  // There is one value per orbit already read, so read_orbits must have run for this set first.
  set.values.assign(set.orbits.size(), 0.0);
  std::vector<Place> places;
  places.reserve(set.values.size());
  for (double& value : set.values) places.push_back(&value);
  read_records(unit, formats().orbit_value, places);
  set.values_read = true;
}

}  // namespace

const char* deck_file_name(DeckKind kind) { return kind == DeckKind::pass_one ? "tamu.dat" : "tamur.dat"; }
const char* listing_file_name(DeckKind kind) { return kind == DeckKind::pass_one ? "povel1.dat" : "povel2.dat"; }

Deck read_deck(int unit, DeckKind kind) {
  Deck deck;
  deck.kind = kind;
  // The try also covers the header, so a failed header leaves header_read false and complete()
  // false.
  try {
    std::array<int, 4> counts{};
    if (kind == DeckKind::pass_one) {
      read_records(unit, header_format(kind),
                   {&counts[0], &counts[1], &counts[2], &counts[3], &deck.phase_flag, &deck.spin_extent_flag});
    } else {
      read_records(unit, header_format(kind), {&counts[0], &counts[1], &counts[2], &counts[3], &deck.phase_flag});
    }
    for (std::size_t s = 0; s < counts.size(); ++s) deck.sets[s].count = counts[s];
    deck.header_read = true;
    for (DeckSet& set : deck.sets) {
      // Pass one reads one orbit record and one value record even for an
      // empty set; pass two reads nothing for it.
      if (kind == DeckKind::pass_two && set.count <= 0) continue;
      read_orbits(unit, set);
      if (kind == DeckKind::pass_one) read_values(unit, set);
    }
  } catch (const RecordError& failure) {
    deck.failure = failure;
  }
  return deck;
}

Deck read_deck_file(const std::string& path, DeckKind kind) {
  units().open_input(1, InputUnit::open_file(path));
  const UnitScope scope(1);
  return read_deck(1, kind);
}

// Columns are 1-based. Orbit k of its record occupies columns 10k+1 to 10k+10; for example, index
// 9 with field l gives k = 2 and columns 25 to 26 of record first_record + 1.
FieldPlace orbit_field_place(long first_record, int index, OrbitField field) {
  // Within its ten columns an orbit has two ignored columns, then n, l, jh
  // and mh in two columns each.
  int offset = 3;
  switch (field) {
    case OrbitField::n:
    case OrbitField::whole:
      offset = 3;
      break;
    case OrbitField::l:
      offset = 5;
      break;
    case OrbitField::jh:
      offset = 7;
      break;
    case OrbitField::mh:
      offset = 9;
      break;
  }
  const int k = index % orbits_per_record;
  const int first = k * orbit_columns + offset;
  // The whole orbit runs from the first column of n to the end of its group; index 9 gives columns
  // 23 to 30.
  const int last = field == OrbitField::whole ? (k + 1) * orbit_columns : first + 1;
  return {first_record + index / orbits_per_record, {first, last}};
}

// A value takes its whole F10.5 field; value 8 is columns 11 to 20 of the record after
// first_record.
FieldPlace orbit_value_place(long first_record, int index) {
  const int k = index % orbits_per_record;
  return {first_record + index / orbits_per_record, {k * orbit_columns + 1, (k + 1) * orbit_columns}};
}

}  // namespace spme
