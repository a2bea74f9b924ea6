#pragma once
// The one place that speaks OpenMP: a loop over independent pieces of work
// on a team of threads, or in order on the calling thread. Everything else
// asks here how many threads there are and which one it runs on.

#include <functional>

namespace spme {

// Whether loops can run on several threads (spme built with OpenMP).
bool parallel_loops_available();

// The threads a loop takes when asked for 0: as many as the machine offers
// (OpenMP's default team size), 1 without OpenMP.
int default_thread_count();

// The threads `asked` stands for: itself when above 0, else the default.
int threads_for(int asked);

// The number, from 0, of the calling thread within its loop's team; 0
// outside a loop.
int loop_thread_number();

// Calls body(k) for every k in 0..count - 1, each exactly once: on `threads`
// threads taking `chunk` pieces at a time in the order they free up, or in
// increasing order on the calling thread when `threads` is 1 or less. The
// first exception a body throws is thrown again once every thread has
// stopped (the other pieces still run).
void parallel_for(int count, int threads, const std::function<void(int)>& body, int chunk = 1);

// Calls body(k, slot) for every k in 0..count - 1 on `threads` threads,
// taking the pieces in increasing order as the threads free up, and
// in_order(k, slot) for every k in increasing order, one call at a time, on
// whichever thread finds piece k next in line: the pieces are worked out
// side by side and handed on in order, and no thread waits for another
// unless it is `window` pieces ahead of the hand-over. `slot` (0..window -
// 1) is the piece's own among those worked out and not yet handed on, so
// that body can leave its result there for in_order. With one thread or
// fewer: body then in_order, piece by piece, on the calling thread (slot
// 0). After the first exception (thrown again once every thread has
// stopped) no body or in_order call begins.
void parallel_for_ordered(int count, int threads, int window, const std::function<void(int, int)>& body,
                          const std::function<void(int, int)>& in_order);

// Runs `body` on one thread of the loop at a time: for progress reports
// and the like.
void one_at_a_time(const std::function<void()>& body);

}  // namespace spme
