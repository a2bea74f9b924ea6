#pragma once
// The walk step both engines share: blocks of rows on a team of threads,
// each block found by `find` on its thread into the lists of the block's
// slot, prepared there by the sink and emitted in row order, with the progress
// reported and the question whether to stop asked after every block.

#include <algorithm>
#include <functional>
#include <vector>

#include "elements/element_sink.hpp"
#include "elements/row_progress.hpp"
#include "support/loop_team.hpp"

namespace spme {

struct BlockWalk {
  int rows = 0;  // the rows of the set
  int rows_per_block = 16;
  int threads = 1;
  std::size_t outputs = 0;
  // The threads to walk on, `threads` of them, kept from one walk to the
  // next; none: a team started for this walk.
  LoopTeam* team = nullptr;
};

// The blocks of `rows_per_block` rows that cover `rows` rows, the last one
// perhaps shorter.
inline int row_blocks(int rows, int rows_per_block) { return (rows + rows_per_block - 1) / rows_per_block; }

// The slots of a walk on `threads` threads, a few per thread so that no
// thread waits for a slow block, and its number of blocks.
BlockSlots block_slots(int threads, int blocks);

// find(thread, first_row, last_row, lists): the elements of rows
// first_row..last_row - 1 (from 0), added to the emptied `lists`.
// Throws Cancelled when asked to stop before the end.
void walk_blocks(const BlockWalk& walk, ElementSink& sink,
                 const std::function<void(int thread, int first_row, int last_row, BlockElements& lists)>& find,
                 const std::function<void(long rows_done)>& on_progress, const std::function<bool()>& cancelled);

}  // namespace spme
