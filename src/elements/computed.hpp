#pragma once
// What `spme compute` has computed, as its output writers take it: per set
// the basis (row k of every matrix is orbit k) and, per operator, the
// elements of the lower triangle whose magnitude reaches the threshold.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/operators.hpp"
#include "core/orbit.hpp"
#include "core/standard_operator.hpp"
#include "records/listing.hpp"

namespace spme {

// The arithmetic the values come from: the batch run's own (legacy), or the
// exact values correctly rounded to double (exact).
enum class ValueKind { legacy, exact };

struct ComputedOperator {
  std::string label;            // Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ or R, or a standard name ("r^2Y_2")
  double threshold = 0.0;       // elements of smaller magnitude are left out
  std::vector<Entry> elements;  // both from 1, row-major order; the batch run's: row >= column
  std::optional<int> mu;        // the component of a standard tensor of rank > 0 in the m-scheme
};

// An output an engine will write (label, component, threshold; no
// elements) and the pairs its selection rules leave to compute: at most
// that many elements.
struct OutputCandidates {
  ComputedOperator output;
  std::uint64_t pairs = 0;
};

struct ComputedSet {
  int set = 1;         // 1 to 4
  std::string source;  // where the basis came from: a deck, a basis file, the notation
  std::string deck;    // the deck file the set was read from; empty for a basis given otherwise
  std::vector<Orbit> orbits;
  bool radial_phase = false;                // Y0..Y4 and R carry (-1)^(n_row + n_column)
  bool sx_only = false;                     // SY and SZ are left out (the spin-extent flag)
  BatchOperatorSet wanted;                  // the operators to compute for this set
  std::vector<ComputedOperator> operators;  // in the order Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R
};

struct ComputedRun {
  ValueKind values = ValueKind::legacy;
  std::vector<ComputedSet> sets;
  // The basis and conventions of the elements: the batch run's half-basis,
  // or the standard operators' m- or j-scheme with their radial phase, the
  // Wigner-Eckart convention (j-scheme) and the oscillator length in fm.
  Scheme scheme = Scheme::half;
  RadialPhase radial_phase = RadialPhase::origin;
  Convention convention = Convention::edmonds;
  double length = 1.0;
};

}  // namespace spme
