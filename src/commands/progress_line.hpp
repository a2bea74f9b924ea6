#pragma once
// A progress line on the error stream for long computations: rows done,
// rate and time left, redrawn in place. It shows only when the error stream
// is a terminal and the work has run for a second; nothing otherwise, so
// pipes and logs stay clean.

#include <chrono>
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

  // Whether the error stream is a terminal.
  static bool stderr_is_terminal();

 private:
  using Clock = std::chrono::steady_clock;
  long total_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace spme
