// The threads of the engines' loops: every thread of a team runs each loop
// once under its own number, the same threads from loop to loop (also once
// they have fallen asleep between loops), each kept to processors of its
// own while it runs, and the caller given its processors back afterwards;
// a task beside the caller runs away from the caller's processor.

#include "support/loop_team.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace spme {
namespace {

using namespace std::chrono_literals;

struct Call {
  int number;
  std::thread::id id;
};

// The calls of one run of `team`, each thread's number and identity; the
// thread numbered 1 (if any) first sleeps `slow` so that the caller waits
// for it.
std::vector<Call> calls_of_run(LoopTeam& team, std::chrono::milliseconds slow = 0ms) {
  std::mutex mutex;
  std::vector<Call> calls;
  team.run([&] {
    if (team_thread_number() == 1) std::this_thread::sleep_for(slow);
    const std::lock_guard lock(mutex);
    calls.push_back({team_thread_number(), std::this_thread::get_id()});
  });
  std::sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) { return a.number < b.number; });
  return calls;
}

TEST(LoopTeam, EveryThreadRunsEachLoopOnceUnderItsNumberAndTheSameThreadsServeEveryLoop) {
  // Loops back to back, after the threads have fallen asleep waiting for
  // the next (they spin a millisecond first), and with a thread slower than
  // the caller, for whom the caller then sleeps.
  for (const int threads : {1, 2, 3, 4}) {
    LoopTeam team(threads);
    ASSERT_EQ(team.threads(), threads);
    std::map<int, std::thread::id> identity;
    for (const auto [pause, slow] : {std::pair{0ms, 0ms}, {0ms, 0ms}, {20ms, 0ms}, {0ms, 20ms}, {20ms, 20ms}}) {
      std::this_thread::sleep_for(pause);
      const std::vector<Call> calls = calls_of_run(team, slow);
      ASSERT_EQ(calls.size(), static_cast<std::size_t>(threads)) << threads << " threads";
      for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(calls[static_cast<std::size_t>(t)].number, t);
        const auto [kept, first] = identity.emplace(t, calls[static_cast<std::size_t>(t)].id);
        EXPECT_EQ(kept->second, calls[static_cast<std::size_t>(t)].id) << "thread " << t << " changed";
      }
      EXPECT_EQ(calls[0].id, std::this_thread::get_id()) << "the caller is number 0";
      EXPECT_EQ(team_thread_number(), 0);
    }
    std::set<std::thread::id> distinct;
    for (const auto& [number, id] : identity) distinct.insert(id);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threads));
  }
}

TEST(LoopTeam, ATeamNeverRunIsStoppedAtOnce) {
  // Its threads wait for a first loop, spinning and then asleep.
  for (const auto pause : {0ms, 20ms}) {
    LoopTeam team(3);
    std::this_thread::sleep_for(pause);
  }
}

#ifdef __linux__
cpu_set_t processors_of_caller() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

bool overlap(const cpu_set_t& a, const cpu_set_t& b) {
  cpu_set_t both;
  CPU_AND(&both, &a, &b);
  return CPU_COUNT(&both) > 0;
}

TEST(LoopTeam, EachThreadRunsOnProcessorsOfItsOwnAndTheCallerGetsItsOwnBack) {
  const cpu_set_t before = processors_of_caller();
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "one processor: nothing to share out";
  LoopTeam team(2);
  for (int loop = 0; loop < 2; ++loop) {
    std::mutex mutex;
    std::map<int, cpu_set_t> processors;
    team.run([&] {
      const cpu_set_t mine = processors_of_caller();
      const std::lock_guard lock(mutex);
      processors[team_thread_number()] = mine;
    });
    ASSERT_EQ(processors.size(), 2u);
    EXPECT_GT(CPU_COUNT(&processors[0]), 0);
    EXPECT_GT(CPU_COUNT(&processors[1]), 0);
    EXPECT_FALSE(overlap(processors[0], processors[1])) << "two threads may share a processor";
    const cpu_set_t after = processors_of_caller();
    EXPECT_TRUE(CPU_EQUAL(&before, &after)) << "the caller kept to its share after the loop";
  }
}

TEST(LoopTeam, FewerProcessorsThanThreadsLeaveThePlacingToTheScheduler) {
  // A caller kept to one processor: a team of three still runs every loop
  // on three threads, all on that processor.
  std::thread caller([] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<std::size_t>(std::max(0, ::sched_getcpu())), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    LoopTeam team(3);
    ASSERT_EQ(team.threads(), 3);
    EXPECT_EQ(calls_of_run(team).size(), 3u);
    const cpu_set_t after = processors_of_caller();
    EXPECT_TRUE(CPU_EQUAL(&one, &after));
  });
  caller.join();
}

TEST(ThreadBeside, RunsItsTaskOffTheCallersProcessorAndJoinWaitsForIt) {
  const cpu_set_t allowed = processors_of_caller();
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: no other to run on";
  // The processor the caller runs on when the task starts: the one it ran
  // on before and after (tried again should the caller move meanwhile).
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::atomic<bool> done{false};
    cpu_set_t task_processors;
    CPU_ZERO(&task_processors);
    const int before = ::sched_getcpu();
    ThreadBeside beside([&] {
      task_processors = processors_of_caller();
      std::this_thread::sleep_for(20ms);
      done = true;
    });
    const int after = ::sched_getcpu();
    beside.join();
    EXPECT_TRUE(done);
    if (before != after || before < 0) continue;
    EXPECT_GT(CPU_COUNT(&task_processors), 0);
    EXPECT_FALSE(CPU_ISSET(static_cast<std::size_t>(before), &task_processors));
    return;
  }
  GTEST_SKIP() << "the caller moved between processors at every attempt";
}
#endif

TEST(ThreadBeside, TheDestructorWaitsForTheTask) {
  std::atomic<bool> done{false};
  {
    ThreadBeside beside([&] {
      std::this_thread::sleep_for(20ms);
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace spme
