#pragma once
// The basis as the output formats give it, so that a reader knows what row
// k of every matrix is: per orbit its index (from 1), n, l, jh, mh, its name
// in physics notation and its signed projection.

#include <string>

#include "elements/computed.hpp"

namespace spme {

// The signed projection m (-1)^(l - m - 1/2) = (mh - 1/2)(-1)^(l - mh), as
// the projection table of the listings gives it. Exact: a half-integer.
double signed_projection(const Orbit& orbit);

// The basis of every set as CSV: the header line
// "set,index,n,l,jh,mh,label,projection", then one line per orbit.
std::string basis_csv(const ComputedRun& run);

}  // namespace spme
