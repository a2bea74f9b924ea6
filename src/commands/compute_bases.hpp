#pragma once
// The sets `spme compute` works on, from its options: the shells of each
// basis operand or basis file, or the sets and header flags of a deck pair.

#include "commands/compute_options.hpp"
#include "elements/computed.hpp"

namespace spme {

// The sets with their orbits, flags, sources and the operators asked of
// each (empty operator lists: only the labels, without elements, in
// ComputedOperator::label). Throws BasisError (bases, and physical orbits
// beyond the limits of the legacy values) or RecordError (decks).
ComputedRun gather_sets(const ComputeOptions& options);

}  // namespace spme
