#pragma once
// The two decks of the batch run, written from bases: "tamu.dat" (pass one:
// orbits and orbit values of four sets, the phase and spin-extent flags) and
// "tamur.dat" (pass two: the orbits of the non-empty sets, the phase flag).

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/orbit.hpp"

namespace spme {

// One set of the decks: its orbits and one value per orbit; `source`
// ("basis" or a basis file's name) is what a diagnostic names.
struct DeckBasis {
  std::string source = "basis";
  std::vector<Orbit> orbits;
  std::vector<double> values;  // one per orbit
};

struct DeckContents {
  std::vector<DeckBasis> sets;  // sets 1, 2, ... up to four; the rest are empty
  int phase_flag = 0;
  int spin_extent_flag = 0;
};

struct DeckTexts {
  std::string pass_one;  // "tamu.dat"
  std::string pass_two;  // "tamur.dat"
};

// The bytes of both decks. Throws BasisError when a set does not fit the
// deck's fields: more than 99 orbits, a quantum number outside its two
// columns, or an orbit value that F10.5 cannot hold exactly.
DeckTexts render_decks(const DeckContents& contents);

// Writes both decks into `dir`, both or neither: an existing deck is
// refused unless `replace`. Throws FileError.
void write_decks(const std::filesystem::path& dir, const DeckTexts& texts, bool replace);

}  // namespace spme
