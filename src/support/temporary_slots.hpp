#pragma once
// The table behind RegisteredTemporary, shared by the code that fills it
// (temporaries.cpp, made_directory.cpp) and the signal handler that empties
// it (interrupt_handler.cpp). Fixed storage, so that the handler reads the
// paths without allocating; every field the handler reads is atomic, or
// written before the release store that makes its slot visible.

#include <atomic>
#include <cstddef>

namespace spme::temporary_slots {

// What a slot holds. The handler claims a slot by moving it from file,
// directory or made to taken, so that it and the thread forgetting the
// slot never both act on it.
enum State : int { empty, filling, file, directory, made, taken };

inline constexpr std::size_t slot_count = 32;
inline constexpr std::size_t path_capacity = 4096;  // PATH_MAX, with its terminating 0

struct Slot {
  std::atomic<int> state{empty};
  int users = 0;  // of a made directory: the outputs inside it (under made_lock)
  char path[path_capacity] = {};
};

// Process-wide by nature: a signal handler has no other way to the paths.
extern Slot table[slot_count];
// The HeldSignals stretches now open, on every thread.
extern std::atomic<int> open_sections;
// Set by the handler when it starts: no stretch is to open after it.
extern std::atomic<bool> interrupting;
// A line of its own is drawn on the error stream (a terminal's progress
// line): the handler erases it before its message.
extern std::atomic<bool> line_drawn;

// Takes a free slot for `path` in `state`; -1 when the path does not fit or
// no slot is free.
int take(const char* path, State state) noexcept;

// Gives slot back; when the handler has claimed it, waits for the handler
// to end the process instead.
void give_back(int slot) noexcept;

// Waits, signals blocked, for the handler running on another thread to end
// the process.
[[noreturn]] void wait_for_the_end() noexcept;

}  // namespace spme::temporary_slots
