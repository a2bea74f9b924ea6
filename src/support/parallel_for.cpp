#include "support/parallel_for.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "support/spin_wait.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace spme {
namespace {

// How long a thread a window ahead waits for its slot before it sleeps:
// handing a block on takes tens of microseconds.
constexpr std::chrono::microseconds spin_before_sleeping{100};

}  // namespace

int default_thread_count() {
#ifdef _OPENMP
  return std::clamp(omp_get_max_threads(), 1, max_threads);
#else
  return 1;
#endif
}

int threads_for(int asked) { return asked > 0 ? asked : default_thread_count(); }

void parallel_for_ordered(int count, LoopTeam& team, int window, const std::function<void(int, int)>& body,
                          const std::function<void(int, int)>& in_order) {
  const int threads = team.threads();
  if (threads <= 1 || count <= 1) {
    for (int k = 0; k < count; ++k) {
      body(k, 0);
      in_order(k, 0);
    }
    return;
  }
  window = std::max(window, threads);
  std::exception_ptr failure;
  std::mutex failure_mutex;
  std::atomic<bool> failed{false};
  const auto guarded = [&](const std::function<void(int, int)>& step, int k) {
    if (failed.load(std::memory_order_relaxed)) return;
    try {
      step(k, k % window);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
    }
  };
  std::atomic<int> next_piece{0};
  std::mutex mutex;
  std::condition_variable handed_on;
  // The pieces handed on (or passed over after a failure): changed under
  // the mutex, and read without it by a thread that only asks whether its
  // piece is within the window (the hand-over of the piece that last held
  // its slot comes before, by the release and acquire of `done`).
  std::atomic<int> done{0};
  bool handing_on = false;
  // A thread a whole window ahead of the hand-over first waits a moment
  // for its slot without sleeping (spin_before_sleeping); then it sleeps
  // until a few pieces more than its own are handed on, and says so here
  // (the least `done` any sleeper waits for): where handing on is the
  // slower part, the thread that hands on wakes it once every few pieces,
  // not at every one, and never when nobody sleeps. Waking a thread is a
  // system call on the path every piece passes through.
  const int slack = window / 4;
  int wake_at = INT_MAX;
  std::vector<char> ready(static_cast<std::size_t>(window), 0);
  const auto work = [&] {
    for (;;) {
      const int k = next_piece.fetch_add(1, std::memory_order_relaxed);
      if (k >= count) return;
      const auto in_window = [&] { return k < done.load(std::memory_order_acquire) + window; };
      if (!spin_until(in_window, spin_before_sleeping)) {
        std::unique_lock lock(mutex);
        const int until = k - window + 1 + slack;
        while (done.load(std::memory_order_relaxed) < until) {
          wake_at = std::min(wake_at, until);
          handed_on.wait(lock);
        }
      }
      guarded(body, k);
      std::unique_lock lock(mutex);
      ready[static_cast<std::size_t>(k % window)] = 1;
      // One thread hands on at a time: the one that finds the next piece
      // ready and nobody handing on; it goes on while pieces are ready.
      if (handing_on) continue;
      handing_on = true;
      for (int next = done.load(std::memory_order_relaxed);
           next < count && ready[static_cast<std::size_t>(next % window)]; ++next) {
        ready[static_cast<std::size_t>(next % window)] = 0;
        lock.unlock();
        guarded(in_order, next);
        lock.lock();
        done.store(next + 1, std::memory_order_release);
        if (next + 1 >= wake_at) {
          wake_at = INT_MAX;
          handed_on.notify_all();
        }
      }
      handing_on = false;
    }
  };
  team.run(work);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace spme
