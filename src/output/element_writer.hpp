#pragma once
// An output of `spme compute` written while its elements are computed: the
// engines hand each set's elements to it block of rows by block of rows
// (elements/element_sink.hpp), and it writes them in the order of its
// format, holding no more than a few blocks in memory. What arrives out of
// its final order (the elements of the operators after the first, found
// side by side) waits in unnamed scratch files beside the output.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "elements/computed.hpp"
#include "elements/element_sink.hpp"
#include "support/spill_file.hpp"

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

  // Whether the writer would rather have a set's operators in several
  // passes (each an engine's start and blocks), one per group of operators
  // the engine computes together, than in one: the first operator of a
  // pass goes straight on and only the others wait, so fewer bytes wait.
  // Between begin_set and end_set, start may then come more than once.
  virtual bool one_pass_per_group() const { return false; }

  // Told, while what still waits is copied into its place all at once (by
  // end_set, or by finish for the writers that copy it on bit by bit), how
  // many of the bytes to copy are copied: the last part of the work, which
  // a progress line covers too.
  std::function<void(std::uint64_t copied, std::uint64_t total)> on_copy;

 protected:
  // What the operators that wait may hold in memory together before their
  // scratch files take the rest.
  SpillBudget spill_budget_{std::uint64_t{32} << 20};

  // Copies the bytes of `waiting` to `sink`, telling on_copy, then
  // releases them; `copied` and `total` count over the whole end_set.
  void copy_waiting(SpillFile& waiting, const std::function<void(std::string_view)>& sink, std::uint64_t& copied,
                    std::uint64_t total) const;
  // The bytes end_set copies from `waiting`.
  static std::uint64_t waiting_bytes(std::span<const SpillFile> waiting);
};

// Writes the elements of a computed run held in memory (each set's
// operators) through `writer`, and finishes it.
void write_stored_run(const ComputedRun& run, ElementWriter& writer);

}  // namespace spme
