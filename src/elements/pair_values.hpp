#pragma once
// The one place where the value of an element is computed: the elements of
// one orbit pair (row, column) for the operators asked for. The legacy
// arithmetic calls the blocks of the batch run themselves, so every value
// is bit for bit the one the run lists; another arithmetic plugs in here.

#include <array>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "elements/computed.hpp"

namespace spme {

namespace exact {
class ExactElements;
}

// What one pair needs: which blocks to run, and the flags that shape them.
struct PairRequest {
  bool quadrupole = false;    // Y0 Y1 Y3 Y2 Y4
  bool angular_spin = false;  // JX JY SX (SY SZ unless sx_only)
  bool r_squared = false;     // R
  bool radial_phase = false;  // (-1)^(n_row + n_column) on Y* and R
  bool sx_only = false;       // the spin-extent flag: SY and SZ not wanted
};

// The elements of one pair by operator position; +0.0 where a block was
// not run or stores nothing.
using PairValues = std::array<double, batch_operator_count>;

// Elements (row, column) of the pair, computed with the arithmetic `kind`:
// exact values come from `exact`, the calling thread's own object (both
// orbits physical states). Throws std::logic_error for exact values
// without an object.
PairValues pair_values(ValueKind kind, const PreparedOrbit& row, const PreparedOrbit& column,
                       const PairRequest& request, exact::ExactElements* exact = nullptr);

}  // namespace spme
