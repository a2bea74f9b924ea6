/*
 * Holds what every element writer shares: copying the bytes that waited in scratch files into
 * their place while reporting progress, and feeding a run already held in memory through the same
 * begin_set, start, prepare, emit, end_set and finish calls that the engines make.
 */
#include "output/element_writer.hpp"

#include <algorithm>

namespace spme {

void ElementWriter::copy_waiting(SpillFile& waiting, const std::function<void(std::string_view)>& sink,
                                 std::uint64_t& copied, std::uint64_t total) const {
  waiting.copy_to([&](std::string_view bytes) {
    sink(bytes);
    copied += bytes.size();
    // copied runs over every file of the end_set, so on_copy sees one rising count against one
    // total.
    if (on_copy) on_copy(copied, total);
  });
  waiting.release();
}

std::uint64_t ElementWriter::waiting_bytes(std::span<const SpillFile> waiting) {
  std::uint64_t total = 0;
  for (const SpillFile& file : waiting) total += file.size();
  return total;
}

void write_stored_run(const ComputedRun& run, ElementWriter& writer) {
  // Pieces of a bounded size, as the engines hand them on.
  constexpr std::size_t piece = 8192;
  for (const ComputedSet& set : run.sets) {
    writer.begin_set(set);
    std::vector<ComputedOperator> outputs;
    // Each output keeps the operator's label, threshold and mu but no elements; the elements come
    // through the blocks.
    for (const ComputedOperator& op : set.operators) outputs.push_back({op.label, op.threshold, {}, op.mu});
    writer.start(outputs, BlockSlots{});
    BlockElements block(outputs.size());
    for (std::size_t k = 0; k < set.operators.size(); ++k) {
      const std::vector<Entry>& elements = set.operators[k].elements;
      for (std::size_t at = 0; at < elements.size(); at += piece) {
        // Clearing every list leaves only operator k's piece in the block, so the other operators
        // receive nothing; 20000 elements, for example, go as 8192, 8192 and 3616.
        for (std::vector<Entry>& list : block) list.clear();
        const auto end = elements.begin() + static_cast<std::ptrdiff_t>(std::min(elements.size(), at + piece));
        block[k].assign(elements.begin() + static_cast<std::ptrdiff_t>(at), end);
        // Each piece is prepared and emitted on slot 0 before the next is built.
        writer.prepare(0, 0, block);
        writer.emit(0, block);
      }
    }
    writer.end_set();
  }
  writer.finish();
}

}  // namespace spme
