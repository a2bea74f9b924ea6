#pragma once

#include <string>

#include "pass_one/orbit.hpp"

namespace spme {

// An orbit in the notation of nuclear physics: the radial number counted
// from 0, the spectroscopic letter of l, j as a fraction and m, as in
// "0d5/2 m=3/2". An l without a letter (negative, or beyond the table)
// shows as "(l=-1)".
std::string orbit_label(const Orbit& orbit);

}  // namespace spme
