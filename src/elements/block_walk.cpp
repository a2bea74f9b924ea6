#include "elements/block_walk.hpp"

#include <optional>

#include "support/parallel_for.hpp"

namespace spme {

BlockSlots block_slots(int threads, int blocks) {
  return threads <= 1 ? BlockSlots{1, 1, blocks} : BlockSlots{4 * threads, threads, blocks};
}

void walk_blocks(const BlockWalk& walk, ElementSink& sink,
                 const std::function<void(int thread, int first_row, int last_row, BlockElements& lists)>& find,
                 const std::function<void(long rows_done)>& on_progress, const std::function<bool()>& cancelled) {
  const int blocks = row_blocks(walk.rows, walk.rows_per_block);
  const int slots = block_slots(walk.threads, blocks).slots;
  // Each slot's lists, emptied for every block it takes (their storage is
  // kept), and the block they hold: a block skipped after a stop is not
  // emitted.
  // Each list's header (its end moves with every element) is kept out of
  // the cache lines of the other slots' headers, which other threads fill
  // at the same time: every slot's headers are followed by a line's worth of
  // unused ones.
  constexpr std::size_t headers_per_line = 64 / sizeof(std::vector<Entry>) + 1;
  std::vector<BlockElements> lists(static_cast<std::size_t>(slots));
  for (BlockElements& slot_lists : lists) {
    slot_lists.reserve(walk.outputs + headers_per_line);
    slot_lists.resize(walk.outputs);
  }
  std::vector<int> held(static_cast<std::size_t>(slots), -1);
  RowProgress progress(on_progress, cancelled);
  const auto rows_of = [&](int b) {
    const int first = b * walk.rows_per_block;
    return std::pair{first, std::min(walk.rows, first + walk.rows_per_block)};
  };
  std::optional<LoopTeam> own_team;
  LoopTeam& team = walk.team ? *walk.team : own_team.emplace(walk.threads);
  parallel_for_ordered(
      blocks, team, slots,
      [&](int b, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        held[s] = -1;
        if (progress.stopped()) return;
        for (std::vector<Entry>& list : lists[s]) list.clear();
        const auto [first, last] = rows_of(b);
        const int thread = team_thread_number();
        find(thread, first, last, lists[s]);
        sink.prepare(slot, thread, lists[s]);
        held[s] = b;
      },
      [&](int b, int slot) {
        const auto s = static_cast<std::size_t>(slot);
        if (held[s] != b || progress.stopped()) return;
        sink.emit(slot, lists[s]);
        const auto [first, last] = rows_of(b);
        progress.block_done(last - first);
      });
  progress.throw_if_stopped();
}

}  // namespace spme
