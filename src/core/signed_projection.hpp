#pragma once
// The signed projection of an orbit as pass one tabulates it and `spme
// compute` lists it with the basis: m (-1)^(l - mh), that is
// (mh - 1/2)(-1)^(l - mh). Both factors are exact, so the value is exactly
// +-(mh - 1/2).

#include "core/orbit.hpp"
#include "core/parity.hpp"

namespace spme {

inline double signed_projection(const Orbit& orbit) {
  return (static_cast<double>(orbit.mh) - 0.5) * parity_sign(static_cast<long long>(orbit.l) - orbit.mh);
}

}  // namespace spme
