#include "support/byte_queue.hpp"

#include <algorithm>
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
    queue_.push_back({SpillFile(scratch_, output_, *budget_), 0});
    back_takes_writes_ = true;
  }
  queue_.back().file.write(bytes);
  // Copied on in pieces of `step` or more, which the sink writes as they
  // are rather than through a buffer, or all that waits when it is less.
  owed_ += 2 * bytes.size() + share_;
  if (owed_ >= step || owed_ >= waiting()) {
    copy_some(owed_);
    owed_ = 0;
  }
}

void ByteQueue::spread_over(std::uint64_t writes) { share_ = waiting() / std::max<std::uint64_t>(writes, 1) + 1; }

void ByteQueue::append(SpillFile waiting, std::uint64_t from) {
  if (waiting.size() <= from) return;
  queue_.push_back({std::move(waiting), from});
  back_takes_writes_ = false;
}

std::uint64_t ByteQueue::copy_some(std::uint64_t bytes) {
  std::uint64_t copied = 0;
  while (copied < bytes && !queue_.empty()) {
    Waiting& front = queue_.front();
    const std::uint64_t got = front.file.copy_to(sink_, front.copied, bytes - copied);
    front.copied += got;
    copied += got;
    if (front.copied < front.file.size()) break;
    queue_.pop_front();
    if (queue_.empty()) {
      back_takes_writes_ = false;
      owed_ = 0;
    }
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
  for (const Waiting& waiting : queue_) bytes += waiting.file.size() - waiting.copied;
  return bytes;
}

}  // namespace spme
