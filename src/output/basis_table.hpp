#pragma once
// The basis as the output formats give it, so that a reader knows what row
// k of every matrix is: per orbit its set and the set's source, its index
// (from 1), n, l, jh, mh, its name in physics notation and its signed
// projection.

#include <string>

#include "core/signed_projection.hpp"
#include "elements/computed.hpp"

namespace spme {

// signed_projection(orbit), the signed projection (mh - 1/2)(-1)^(l - mh)
// as the projection table of the listings gives it, is defined once for
// pass one and the outputs in core/signed_projection.hpp.

// The basis of every set as CSV, for the Matrix Market directory's
// basis.csv and the CSV output's basis companion alike: the header line
// "set,source,index,n,l,jh,mh,label,projection", then one line per orbit
// (row and column k of set s are the orbit with index k of set s), the
// fields quoted as CSV quotes them where needed.
std::string basis_csv(const ComputedRun& run);

}  // namespace spme
