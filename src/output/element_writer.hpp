#pragma once
// An output of `spme compute` written while its elements are computed: the
// engines hand each set's elements to it block of rows by block of rows
// (elements/element_sink.hpp), and it writes them in the order of its
// format, holding no more than a few blocks in memory. What arrives out of
// its final order (the elements of the operators after the first, found
// side by side) waits in unnamed scratch files beside the output.

#include "elements/computed.hpp"
#include "elements/element_sink.hpp"

namespace spme {

class ElementWriter : public ElementSink {
 public:
  // Before the elements of `set`, a set of the run the writer was made for
  // (its orbits and flags; its operators come through start), in order.
  virtual void begin_set(const ComputedSet& set) = 0;
  // After the elements of that set.
  virtual void end_set() = 0;
  // After the last set: the output is complete.
  virtual void finish() = 0;
};

// Writes the elements of a computed run held in memory (each set's
// operators) through `writer`, and finishes it.
void write_stored_run(const ComputedRun& run, ElementWriter& writer);

}  // namespace spme
