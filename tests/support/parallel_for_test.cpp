// The ordered loop under the engines: every piece worked out once, handed
// on in order, never two pieces in one slot at once, and the first failure
// thrown after every thread has stopped.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/parallel_for.hpp"

namespace spme {
namespace {

TEST(ParallelForOrdered, HandsEveryPieceOnOnceAndInOrder) {
  // Uneven bodies, so that later pieces finish first; or a slow hand-over,
  // so that the threads run a whole window ahead, wait out their spin (a
  // hand-over takes longer than it) and sleep until the window has room for
  // them again (a wake-up lost there hangs the test).
  enum class Slow { bodies, hand_over };
  for (const Slow slow : {Slow::bodies, Slow::hand_over}) {
    for (const int window : {3, 8}) {
      for (const int threads : {1, 2, 4}) {
        for (const int count : {0, 1, 7, 200}) {
          std::vector<int> slot_of(static_cast<std::size_t>(count), -1);
          std::vector<std::atomic<int>> owner(static_cast<std::size_t>(std::max(window, threads)));
          for (auto& o : owner) o = -1;
          std::vector<int> order;
          std::atomic<int> bodies{0};
          std::atomic<int> begun{0};
          std::atomic<int> handed{0};
          std::atomic<bool> shared_slot{false};
          std::atomic<bool> past_window{false};
          LoopTeam team(threads);
          parallel_for_ordered(
              count, team, window,
              [&](int k, int slot) {
                // A slot is free from the hand-over of its last piece on,
                // and no piece begins a window or more ahead of it.
                if (owner[static_cast<std::size_t>(slot)].exchange(k) != -1) shared_slot = true;
                if (++begun - handed > std::max(window, threads)) past_window = true;
                slot_of[static_cast<std::size_t>(k)] = slot;
                ++bodies;
                if (slow == Slow::bodies && k % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
              },
              [&](int k, int slot) {
                if (slow == Slow::hand_over) std::this_thread::sleep_for(std::chrono::microseconds(150));
                order.push_back(k);
                EXPECT_EQ(slot, slot_of[static_cast<std::size_t>(k)]);
                owner[static_cast<std::size_t>(slot)] = -1;
                ++handed;
              });
          const auto name = ::testing::Message() << threads << " threads, " << count << " pieces, window "
                                                 << window << (slow == Slow::bodies ? ", slow bodies" : ", slow hand-over");
          EXPECT_EQ(bodies, count) << name;
          std::vector<int> expected(static_cast<std::size_t>(count));
          for (int k = 0; k < count; ++k) expected[static_cast<std::size_t>(k)] = k;
          EXPECT_EQ(order, expected) << name;
          EXPECT_FALSE(shared_slot) << name << ": two pieces in one slot";
          EXPECT_FALSE(past_window) << name << ": a piece begun a window ahead of the hand-over";
        }
      }
    }
  }
}

TEST(ParallelForOrdered, TheFirstFailureIsThrownAndNothingBeginsAfterIt) {
  for (const int threads : {1, 2, 4}) {
    for (const bool in_body : {true, false}) {
      std::atomic<int> handed_on{0};
      std::mutex mutex;
      std::vector<int> order;
      try {
        LoopTeam team(threads);
        parallel_for_ordered(
            1000, team, 8,
            [&](int k, int) {
              if (in_body && k == 10) throw std::runtime_error("body 10");
            },
            [&](int k, int) {
              if (!in_body && k == 10) throw std::runtime_error("hand-over 10");
              const std::lock_guard lock(mutex);
              order.push_back(k);
              ++handed_on;
            });
        ADD_FAILURE() << "nothing thrown";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), in_body ? "body 10" : "hand-over 10");
      }
      // Pieces before the failure were handed on in order; none after it.
      for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(k));
      EXPECT_LE(handed_on, 10) << threads << " threads";
    }
  }
}

}  // namespace
// OMP_NUM_THREADS asking for more threads than a loop may take gives the
// most it may take, not one thread per block of rows (each with its stack
// and tables). Run by ctest with OMP_NUM_THREADS=100000 (support.thread_limit).
TEST(DefaultThreads, StayWithinTheLimit) {
  const char* asked = std::getenv("OMP_NUM_THREADS");
  if (asked == nullptr || std::string(asked) != "100000") GTEST_SKIP() << "run with OMP_NUM_THREADS=100000";
  EXPECT_EQ(default_thread_count(), max_threads);
  EXPECT_EQ(threads_for(0), max_threads);
  EXPECT_EQ(threads_for(3), 3);
}

}  // namespace spme
