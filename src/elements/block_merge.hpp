#pragma once
// The merge step of both engines: the elements of each output, found block
// of rows by block of rows (possibly on several threads), joined in row
// order into one list per output, which is row-major order whatever thread
// computed which block.

#include <cstddef>
#include <vector>

#include "records/listing.hpp"

namespace spme {

// block_lists[b][k]: the elements of output k found in block b. Returns
// the list of each output k; empties block_lists as it goes. The copies run
// on `threads` threads.
std::vector<std::vector<Entry>> merge_blocks(std::vector<std::vector<std::vector<Entry>>>& block_lists,
                                             std::size_t outputs, int threads);

}  // namespace spme
