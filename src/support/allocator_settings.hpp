#pragma once
// How the C library's allocator should treat a long computation that makes
// and frees many blocks on several threads.

namespace spme {

// Keeps the memory freed during the run for the next allocations instead of
// giving it back to the system at once: without this, the heap of each
// worker thread is grown and shrunk page by page (a system call each time)
// and every large buffer is mapped afresh, its pages faulted in again.
// Call before the threads start; does nothing where the allocator has no
// such settings.
void settle_allocator_for_long_runs();

}  // namespace spme
