#include "elements/row_progress.hpp"

#include <mutex>

namespace spme {

// Counts rows under the mutex, reports the total, and latches stopped once cancelled answers true.
void RowProgress::block_done(int rows) {
  if (!on_progress_ && !cancelled_) return;
  const std::lock_guard lock(mutex_);
  rows_done_ += rows;
  if (on_progress_) on_progress_(rows_done_);
  if (cancelled_ && !stopped() && cancelled_()) stopped_.store(true, std::memory_order_relaxed);
}

}  // namespace spme
