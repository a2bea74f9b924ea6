#pragma once
// The pieces of the basis notation that more than one reader uses: a
// shell such as "0d5/2" (radial number from 0, spectroscopic letter, j as a
// fraction over 2) and an orbit label such as "0d5/2 m=3/2".

#include <string>
#include <string_view>
#include <vector>

#include "basis/basis.hpp"

#include "core/orbit.hpp"

namespace spme {

// The largest radial number (from 0) and oscillator number N the notation
// accepts: N<=100 is 176 851 orbits with m > 0, beyond any basis whose
// matrices a computer holds, and small enough to expand in a moment.
inline constexpr int max_notation_number = 100;

// Where a piece of notation sits, for diagnostics: `text` is the whole line
// or operand, starting at column 1 of line `line` of `source`; `quote`
// appends ` in "TEXT"` to every message (for command-line operands, which
// have no file to look at).
struct NotationSource {
  std::string source;
  long line = 1;
  std::string_view text;
  bool quote = false;
};

// parse_basis_notation for notation from elsewhere than a basis operand.
std::vector<Orbit> parse_notation(const NotationSource& where, Projections projections);

// Parses the orbit label that fills `where.text` from `begin` to `end`:
// "0d5/2 m=3/2", with blanks between shell and m. Throws BasisError at the
// offending column. The orbit is checked for m within j, not validated
// otherwise.
Orbit parse_orbit_label(const NotationSource& where, std::size_t begin, std::size_t end);

}  // namespace spme
