#pragma once
// The bases the Python module hands out: the orbits of one set in one
// scheme, with where they came from, made from the basis notation, a basis
// file or a deck exactly as `spme compute` reads them, or from the table
// of a file that `spme compute` wrote.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basis/basis.hpp"
#include "core/orbit.hpp"
#include "core/standard_operator.hpp"

namespace spme::python {

// Where a basis came from, which decides how its diagnostics name it.
enum class Origin { notation, file, deck, table };

struct ModuleBasis {
  Scheme scheme = Scheme::m;
  Origin origin = Origin::notation;
  std::vector<Orbit> orbits;  // in the j-scheme one per orbital, its mh standing for no projection
  std::string source;         // the notation, the basis file or the deck file, as compute records it
  int set = 1;
  bool phase_flag = false;   // half-basis: the decks' phase flag (--phase)
  bool spin_extent = false;  // half-basis: the spin-extent flag (--spin-extent), SY and SZ left out
  // Per orbit, its line (or deck record) and first column, for diagnostics;
  // empty when the orbits have no lines.
  std::vector<std::pair<long, int>> places;

  // The source as diagnostics name it: "basis" for the notation.
  std::string diagnostic_source() const { return origin == Origin::notation ? "basis" : source; }
};

// The shells of `notation`. `projections`, for the m- and half-scheme
// only, defaults to every m in the m-scheme and to m > 0 in the half-basis.
// Throws BasisError, or std::invalid_argument for a combination of
// arguments that does not go together.
ModuleBasis basis_from_notation(std::string_view notation, Scheme scheme, std::optional<Projections> projections,
                                bool phase_flag, bool spin_extent);

// The orbits of a basis file. Throws BasisError.
ModuleBasis basis_from_file(const std::string& path, Scheme scheme, bool phase_flag, bool spin_extent);

// Set `set` (1 to 4) of the deck of pass one (tamu.dat) or pass two
// (tamur.dat) in `directory`, a half-basis with the deck's flags. Throws
// RecordError.
ModuleBasis basis_from_deck(const std::string& directory, bool pass_two, int set);

// A basis from the table of an output, orbit by orbit (n from 1, jh, mh as
// the decks give them), not validated: a deck's orbits may be anything.
ModuleBasis basis_from_table(std::vector<Orbit> orbits, Scheme scheme, std::string source, int set, bool phase_flag,
                             bool spin_extent);

// The name of row k: "0d5/2 m=3/2", or the orbital "0d5/2" in the j-scheme.
std::string state_label(const ModuleBasis& basis, std::size_t k);

}  // namespace spme::python
