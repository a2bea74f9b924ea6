#pragma once
// The one place where the value of an element is computed: the elements of
// one orbit pair (row, column) for the blocks asked for, by an arithmetic.
// Two arithmetics give the same blocks, flags and positions and differ only
// in the values: the batch run's own (LegacyArithmetic, the blocks of the
// passes themselves, so every value is bit for bit the one the run lists)
// and the exact values correctly rounded (exact::ExactElements).

#include <array>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "pass_two/r_squared.hpp"

namespace spme {

// The bit of a block in a set of blocks.
constexpr std::uint8_t block_bit(Block block) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(block)); }

// What one pair needs: which blocks to run, and the flags that shape them.
struct PairRequest {
  std::uint8_t blocks = 0;    // block_bit of each block to run
  bool radial_phase = false;  // (-1)^(n_row + n_column) on Y* and R
  bool sx_only = false;       // the spin-extent flag: SY and SZ not wanted
};

// The elements of one pair by operator position; +0.0 where a block was
// not run or stores nothing.
using PairValues = std::array<double, batch_operator_count>;

// The batch run's arithmetic: the element blocks of pass one and the r^2
// element of pass two, with its phase applied as pass two applies it.
struct LegacyArithmetic {
  QuadrupoleElements quadrupole(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase) const {
    return quadrupole_elements(row, column, radial_phase);
  }
  AngularSpinElements angular_spin(const PreparedOrbit& row, const PreparedOrbit& column, bool sx_only) const {
    return angular_spin_elements(row, column, sx_only);
  }
  double r_squared(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase) const {
    return r_squared_element({row.n_from_zero, row.l}, {column.n_from_zero, column.l}, radial_phase);
  }
};

// The elements of a block at their operators' places.
void place(PairValues& values, const QuadrupoleElements& q);
void place(PairValues& values, const AngularSpinElements& a);

// Elements (row, column) of the pair for the blocks of `request`, in the
// arithmetic `arithmetic`.
template <class Arithmetic>
PairValues pair_values(Arithmetic& arithmetic, const PreparedOrbit& row, const PreparedOrbit& column,
                       const PairRequest& request) {
  PairValues values{};
  if (request.blocks & block_bit(Block::quadrupole))
    place(values, arithmetic.quadrupole(row, column, request.radial_phase));
  if (request.blocks & block_bit(Block::angular_spin))
    place(values, arithmetic.angular_spin(row, column, request.sx_only));
  if (request.blocks & block_bit(Block::r_squared))
    values[index_of(BatchOperator::r)] = arithmetic.r_squared(row, column, request.radial_phase);
  return values;
}

}  // namespace spme
