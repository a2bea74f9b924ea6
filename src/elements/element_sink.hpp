#pragma once
// Where an engine's elements go: block of rows by block of rows, as the
// walk finds them, so that an output can be written while the elements are
// computed and no more of them is held than a few blocks' worth. Each
// thread of the walk works its block out for the sink (prepare: the costly
// part, such as rendering the values as text, side by side with the other
// threads), then hands it on in row order (emit: one block at a time).

#include <span>
#include <vector>

#include "elements/computed.hpp"

namespace spme {

// The elements one block of rows found, per output in the order of the
// outputs, each list in row-major order.
using BlockElements = std::vector<std::vector<Entry>>;

// How many blocks may be found and not yet emitted at once, each in a slot
// of its own, by how many threads, and how many blocks the walk has (for a
// sink that spreads work of its own over them).
struct BlockSlots {
  int slots = 1;
  int threads = 1;
  int blocks = 1;
};

class ElementSink {
 public:
  virtual ~ElementSink() = default;
  // Before the first block: the outputs in order (label, component and
  // threshold; no elements), and the slots and threads the blocks come in:
  // a block is prepared in a slot 0..slots - 1 and emitted from it, and no
  // other block takes the slot in between, so that prepare can leave its
  // work there for emit.
  virtual void start(std::span<const ComputedOperator> outputs, BlockSlots slots) = 0;
  // Right after the block is found, on the thread that found it (0..threads
  // - 1: what the thread keeps from block to block, such as its caches,
  // stays warm in its core), while other threads work on other blocks.
  virtual void prepare(int slot, int thread, BlockElements& block) {
    (void)slot;
    (void)thread;
    (void)block;
  }
  // In row order, one block at a time.
  virtual void emit(int slot, BlockElements& block) = 0;
};

// Keeps every element in memory: the outputs as the writers of whole runs,
// the Python module and the tests take them.
class CollectedElements final : public ElementSink {
 public:
  void start(std::span<const ComputedOperator> outputs, BlockSlots) override {
    outputs_.assign(outputs.begin(), outputs.end());
  }
  void emit(int, BlockElements& block) override {
    for (std::size_t k = 0; k < outputs_.size(); ++k)
      outputs_[k].elements.insert(outputs_[k].elements.end(), block[k].begin(), block[k].end());
  }
  std::vector<ComputedOperator> take() { return std::move(outputs_); }

 private:
  std::vector<ComputedOperator> outputs_;
};

}  // namespace spme
