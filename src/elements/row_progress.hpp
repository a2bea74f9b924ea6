#pragma once
// The progress of an engine's walk over blocks of rows: the rows done,
// reported now and then, and the question whether to stop, asked after
// every block so that a caller can cancel a long computation (an
// interactive session whose user pressed Ctrl-C). Once the answer is yes,
// no block begins, and the engine throws Cancelled instead of returning
// part of the elements.

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace spme {

class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("the computation was cancelled") {}
};

class RowProgress {
 public:
  RowProgress(const std::function<void(long rows_done)>& on_progress, const std::function<bool()>& cancelled)
      : on_progress_(on_progress), cancelled_(cancelled) {}

  // Whether the walk stops: a block that has not begun is skipped.
  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

  // After a block of `rows` rows, on any thread: counts them, reports the
  // rows done and asks whether to stop, one thread at a time.
  void block_done(int rows);

  // Throws Cancelled when the walk stopped before its end.
  void throw_if_stopped() const {
    if (stopped()) throw Cancelled();
  }

 private:
  const std::function<void(long)>& on_progress_;
  const std::function<bool()>& cancelled_;
  std::mutex mutex_;  // one block_done at a time
  long rows_done_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace spme
