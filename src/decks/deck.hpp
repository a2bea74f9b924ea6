#pragma once
// The two decks as the passes read them, kept whole for the commands that
// look at a run from outside: the orbits of every set, the orbit values and
// the header flags, with the record where each set begins so that a finding
// can point at the columns of one field.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/orbit.hpp"
#include "records/record_error.hpp"

namespace spme {

enum class DeckKind { pass_one, pass_two };

// "tamu.dat" or "tamur.dat".
const char* deck_file_name(DeckKind kind);
// "povel1.dat" or "povel2.dat".
const char* listing_file_name(DeckKind kind);

struct DeckSet {
  int count = 0;               // the header's set count; 0 or less: no orbit
  std::vector<Orbit> orbits;   // the orbits, once read
  std::vector<double> values;  // pass one: the orbit values, once read
  long orbit_record = 0;       // number of the first orbit record (0: none read)
  long value_record = 0;       // pass one: number of the first orbit-value record
  bool orbits_read = false;
  bool values_read = false;
};

struct Deck {
  DeckKind kind = DeckKind::pass_one;
  bool header_read = false;
  int phase_flag = 0;
  int spin_extent_flag = 0;  // pass one only
  std::array<DeckSet, 4> sets{};
  // The read that ends the run on this deck, if any; the deck holds what was
  // read before it.
  std::optional<RecordError> failure;

  bool complete() const { return header_read && !failure; }
  bool radial_phase() const { return phase_flag == 1; }
  bool sx_only() const { return kind == DeckKind::pass_one && spin_extent_flag == 1; }
};

// Reads the deck open on input unit `unit` exactly as its pass does, record
// by record, and stops at the first read that would end the run.
Deck read_deck(int unit, DeckKind kind);

// Reads the deck file `path` as its pass does, on input unit 1 (closed
// again before returning). Throws RecordError when the file cannot be
// opened; a read that would end the run is the deck's `failure`.
Deck read_deck_file(const std::string& path, DeckKind kind);

// Fields of an orbit within its ten columns.
enum class OrbitField { n, l, jh, mh, whole };

// Record and columns of field `field` of orbit `index` (from 0) of a set
// whose orbit records start at `first_record`: seven orbits to a record, ten
// columns each. OrbitField::whole spans n to mh.
struct FieldPlace {
  long record = 0;
  Columns columns{};
};
FieldPlace orbit_field_place(long first_record, int index, OrbitField field);
// Record and columns of orbit value `index` (from 0): seven to a record.
FieldPlace orbit_value_place(long first_record, int index);

}  // namespace spme
