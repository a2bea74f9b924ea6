#pragma once
// The ordered loop the engines walk their blocks of rows with, on a team of
// threads (support/loop_team), and how many threads a loop takes when not
// told: OpenMP's call.

#include <functional>

#include "support/loop_team.hpp"

namespace spme {

// The most threads a loop may be asked for: each costs its stack and its
// remembered tables.
inline constexpr int max_threads = 1024;

// The threads a loop takes when asked for 0: OpenMP's default team size
// (OMP_NUM_THREADS, else the processors this process may run on) up to
// max_threads, 1 in a build without OpenMP.
int default_thread_count();

// The threads `asked` stands for: itself when above 0, else the default.
int threads_for(int asked);

// Calls body(k, slot) for every k in 0..count - 1 on the threads of `team`,
// taking the pieces in increasing order as the threads free up, and
// in_order(k, slot) for every k in increasing order, one call at a time, on
// whichever thread finds piece k next in line: the pieces are worked out
// side by side and handed on in order, and no thread waits for another
// unless it is `window` pieces ahead of the hand-over. `slot` (0..window -
// 1) is the piece's own among those worked out and not yet handed on, so
// that body can leave its result there for in_order; team_thread_number()
// tells a body which thread runs it. With a team of one thread: body then
// in_order, piece by piece, on the calling thread (slot 0). After the first
// exception (thrown again once every thread has stopped) no body or
// in_order call begins.
void parallel_for_ordered(int count, LoopTeam& team, int window, const std::function<void(int, int)>& body,
                          const std::function<void(int, int)>& in_order);

}  // namespace spme
