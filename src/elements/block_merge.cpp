/*
 * Joins the lists that each block found for each output into one list per output. A serial pass
 * first sizes every output exactly from its blocks, then the copies run in parallel into disjoint
 * ranges.
 */
#include "elements/block_merge.hpp"

#include <algorithm>

#include "support/parallel_for.hpp"

namespace spme {

std::vector<std::vector<Entry>> merge_blocks(std::vector<std::vector<std::vector<Entry>>>& block_lists,
                                             std::size_t outputs, int threads) {
  const std::size_t blocks = block_lists.size();
  std::vector<std::vector<Entry>> result(outputs);
  std::vector<std::vector<std::size_t>> offsets(outputs);  // of each block, in each output
  for (std::size_t k = 0; k < outputs; ++k) {
    std::vector<std::size_t>& at = offsets[k];
    at.assign(blocks + 1, 0);
    // Prefix sums: blocks of sizes 3, 0 and 5 give offsets 0, 3, 3 and 8, so output k holds 8
    // entries.
    for (std::size_t b = 0; b < blocks; ++b) at[b + 1] = at[b] + block_lists[b][k].size();
    result[k].resize(at.back());
  }
  parallel_for(
      static_cast<int>(outputs * blocks), threads,
      [&](int c) {
        // With 4 blocks, chunk 6 copies block 2 of output 1.
        const std::size_t k = static_cast<std::size_t>(c) / blocks;
        const std::size_t b = static_cast<std::size_t>(c) % blocks;
        std::vector<Entry>& from = block_lists[b][k];
        std::copy(from.begin(), from.end(), result[k].begin() + static_cast<std::ptrdiff_t>(offsets[k][b]));
        // Swapping with an empty vector frees the block's storage as soon as it is copied.
        std::vector<Entry>().swap(from);
      },
      8);
  return result;
}

}  // namespace spme
