#pragma once
// Orbits in the notation of nuclear physics, the one table of spectroscopic
// letters that printing and parsing share.

#include <optional>
#include <string>

#include "core/orbit.hpp"

namespace spme {

// The spectroscopic letter of orbital momentum l (s p d f g h i k l m n o q
// r t u v w x y z for l = 0 to 20), or nothing beyond the table.
std::optional<char> orbital_letter(int l);
// The l of a spectroscopic letter, or nothing for a letter not in the table.
std::optional<int> orbital_momentum(char letter);

// An orbit in the notation of nuclear physics: the radial number counted
// from 0, the spectroscopic letter of l, j as a fraction and m, as in
// "0d5/2 m=3/2". An l without a letter (negative, or beyond the table)
// shows as "(l=-1)".
std::string orbit_label(const Orbit& orbit);

// The orbital alone, without m, as the j-scheme names its basis: "0d5/2".
std::string orbital_label(const Orbit& orbit);

// The same labels appended to `out`, for tables of many orbits.
void append_orbit_label(std::string& out, const Orbit& orbit);
void append_orbital_label(std::string& out, const Orbit& orbit);

}  // namespace spme
