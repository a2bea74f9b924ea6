#include "support/byte_queue.hpp"

#include <utility>

namespace spme {

ByteQueue::ByteQueue(Sink sink, std::filesystem::path scratch, std::string output, SpillBudget& budget)
    : sink_(std::move(sink)), scratch_(std::move(scratch)), output_(std::move(output)), budget_(&budget) {}

void ByteQueue::write(std::string_view bytes) {
  // Writes queue only in memory: rather than put them in a scratch file,
  // to be read back and written again, what waits is copied on first.
  if (!queue_.empty() && budget_->left() < bytes.size()) copy_some(UINT64_MAX);
  if (queue_.empty()) {
    sink_(bytes);
    return;
  }
  if (!back_takes_writes_) {
    queue_.emplace_back(scratch_, output_, *budget_);
    back_takes_writes_ = true;
  }
  queue_.back().write(bytes);
  copy_some(2 * bytes.size() + step);
}

void ByteQueue::append(SpillFile waiting) {
  if (waiting.size() == 0) return;
  queue_.push_back(std::move(waiting));
  back_takes_writes_ = false;
}

std::uint64_t ByteQueue::copy_some(std::uint64_t bytes) {
  std::uint64_t copied = 0;
  while (copied < bytes && !queue_.empty()) {
    SpillFile& front = queue_.front();
    const std::uint64_t got = front.copy_to(sink_, front_copied_, bytes - copied);
    front_copied_ += got;
    copied += got;
    if (front_copied_ < front.size()) break;
    queue_.pop_front();
    front_copied_ = 0;
    if (queue_.empty()) back_takes_writes_ = false;
  }
  return copied;
}

void ByteQueue::copy_all(const Progress& progress) {
  const std::uint64_t total = waiting();
  std::uint64_t copied = 0;
  while (!queue_.empty()) {
    copied += copy_some(std::uint64_t{4} << 20);
    if (progress) progress(copied, total);
  }
}

std::uint64_t ByteQueue::waiting() const {
  std::uint64_t bytes = 0;
  for (const SpillFile& file : queue_) bytes += file.size();
  return bytes - front_copied_;
}

}  // namespace spme
