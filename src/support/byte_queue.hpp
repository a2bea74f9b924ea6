#pragma once
// The bytes of an output in their final order, where some of them were
// found long before their turn: what is written goes straight to the sink
// while nothing waits before it, and behind what waits otherwise. What
// waits (whole scratch files handed over, then the writes queued behind
// them) is copied on a little at a time by the writes that follow, so that
// copying an operator that waited does not stop the threads that compute
// the next one: they go on while the copy is spread over their writes.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/spill_file.hpp"

namespace spme {

class ByteQueue {
 public:
  using Sink = std::function<void(std::string_view)>;
  using Progress = std::function<void(std::uint64_t copied, std::uint64_t total)>;

  // Writes queued behind what waits are held in memory within `budget`
  // (which must outlive the queue); `scratch` and `output` are the
  // directory and the name of the output whose scratch files hold them.
  ByteQueue(Sink sink, std::filesystem::path scratch, std::string output, SpillBudget& budget);

  // Bytes that come after everything given so far. When something waits,
  // they are queued in memory, and each write owes a copy of twice its
  // size and a share of what waits (`step`, unless spread_over says
  // otherwise), paid in pieces of `step` or more, or all that waits when
  // less: the queue shrinks as the writes go on. When the budget has no
  // room for them, everything that waits is copied on first and they
  // follow.
  void write(std::string_view bytes);
  // The bytes of a scratch file from `from` on, after everything given so
  // far.
  void append(SpillFile waiting, std::uint64_t from = 0);
  // What waits now is to be copied on over about `writes` writes to come:
  // each takes an even share of it on besides twice its own size, instead
  // of `step`, which copies it all in the first few writes when these are
  // many and small, and leaves the writes after them nothing to copy.
  void spread_over(std::uint64_t writes);
  // Copies everything that waits to the sink, telling `progress` (when
  // set) how much of it is copied.
  void copy_all(const Progress& progress = {});

  // The bytes waiting to be copied.
  std::uint64_t waiting() const;

  static constexpr std::uint64_t step = std::uint64_t{64} << 10;

 private:
  // Copies up to `bytes` of what waits; returns how many it copied.
  std::uint64_t copy_some(std::uint64_t bytes);

  Sink sink_;
  std::filesystem::path scratch_;
  std::string output_;
  SpillBudget* budget_;
  struct Waiting {
    SpillFile file;
    std::uint64_t copied = 0;  // the bytes before it are not in the queue
  };
  std::deque<Waiting> queue_;
  bool back_takes_writes_ = false;  // queue_.back() is where writes queue
  std::uint64_t share_ = step;      // of what waits, copied on by each write
  std::uint64_t owed_ = 0;          // copying the writes owe, not yet done; none once nothing waits
};

}  // namespace spme
