#pragma once
// A progress line on the error stream for long computations: rows done,
// rate and time left, redrawn in place. It shows only when the error stream
// is a terminal and the work has run for a second; nothing otherwise, so
// pipes and logs stay clean.

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace spme {

class ProgressLine {
 public:
  // `total`: the rows of all sets; `enabled`: whether to show at all.
  ProgressLine(long total, bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` rows of all sets are done. Cheap when nothing is drawn.
  void update(long done);

  // After the rows: `copied` of the `total` bytes that waited are copied
  // into their place in the output.
  void copying(std::uint64_t copied, std::uint64_t total);

  // Whether the error stream is a terminal.
  static bool stderr_is_terminal();

 private:
  // Whether to draw now: after the first second, then now and then.
  bool due();

  using Clock = std::chrono::steady_clock;
  long total_;
  long done_ = 0;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace spme
