#include "support/loop_team.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "support/spin_wait.hpp"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace spme {
namespace {

// Why the threads are placed by hand. Left to the scheduler, the two
// threads of a loop were often found on one processor while the other stood
// idle, for 10 ms and more of a 20 ms pass. On a virtual machine an idle
// virtual processor that has halted looks busy to the guest's scheduler
// (its host has descheduled it), so a thread just started or woken is
// queued behind the thread that started or woke it; the first loop of
// OpenMP's runtime, whose caller waits for its new threads to begin, waited
// a whole time slice (3 to 8 ms) before its first piece. So each thread of
// a team is started on its own share of the processors and kept there, and
// the caller of a loop begins at once.

thread_local int current_team_number = 0;

// How long a thread of a team waits for the next loop, or the caller for
// the team's last piece, without sleeping: a loop follows the one before
// within a fraction of a millisecond (the next pass is planned meanwhile),
// and a thread put to sleep may take milliseconds to run again where the
// processor it waits on halts.
constexpr std::chrono::microseconds spin_before_sleeping{1000};

#ifdef __linux__
using Processors = cpu_set_t;

// The processors the calling thread may run on, dealt out in turn to
// `threads` threads, the first share holding the processor the caller runs
// on: no two of the threads share a processor. None when there are fewer
// processors than threads, or they cannot be read: the threads then go
// where the scheduler puts them.
std::vector<Processors> processor_shares(int threads) {
  Processors allowed;
  CPU_ZERO(&allowed);
  if (threads < 1 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < threads)
    return {};
  std::vector<std::size_t> processors;
  const int here = ::sched_getcpu();
  std::size_t first = 0;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (here >= 0 && cpu == static_cast<std::size_t>(here)) first = processors.size();
    processors.push_back(cpu);
  }
  std::vector<Processors> shares(static_cast<std::size_t>(threads));
  for (Processors& share : shares) CPU_ZERO(&share);
  for (std::size_t k = 0; k < processors.size(); ++k)
    CPU_SET(processors[(first + k) % processors.size()], &shares[k % shares.size()]);
  return shares;
}

// The calling thread kept to `processors` (when given) while the object
// lives, then given back the processors it had.
class KeptTo {
 public:
  explicit KeptTo(const Processors* processors) {
    kept_ = processors && ::sched_getaffinity(0, sizeof before_, &before_) == 0 &&
            ::sched_setaffinity(0, sizeof *processors, processors) == 0;
  }
  ~KeptTo() {
    if (kept_) ::sched_setaffinity(0, sizeof before_, &before_);
  }
  KeptTo(const KeptTo&) = delete;
  KeptTo& operator=(const KeptTo&) = delete;

 private:
  Processors before_{};
  bool kept_ = false;
};

// A thread running `main`, started on `processors` when given: placed
// there from the start rather than moved once running, since a thread that
// the scheduler first queues behind its maker may wait a whole time slice
// to run at all. Nothing when no thread can be started.
class StartedThread {
 public:
  static std::optional<StartedThread> start(std::function<void()> main, const Processors* processors) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return std::nullopt;
    if (processors) ::pthread_attr_setaffinity_np(&attributes, sizeof *processors, processors);
    std::unique_ptr<std::function<void()>> owned;
    try {
      owned = std::make_unique<std::function<void()>>(std::move(main));
    } catch (const std::bad_alloc&) {
      ::pthread_attr_destroy(&attributes);
      return std::nullopt;
    }
    const auto entry = [](void* data) -> void* {
      (*std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)))();
      return nullptr;
    };
    pthread_t id;
    const bool started = ::pthread_create(&id, &attributes, entry, owned.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) return std::nullopt;
    owned.release();  // the thread's own now
    return StartedThread(id);
  }
  void join() { ::pthread_join(id_, nullptr); }

 private:
  explicit StartedThread(pthread_t id) : id_(id) {}
  pthread_t id_;
};

// Every processor the process may use but the one the caller runs on;
// none when there is no other.
std::optional<Processors> processors_but_current() {
  Processors others;
  CPU_ZERO(&others);
  const int here = ::sched_getcpu();
  if (::sched_getaffinity(0, sizeof others, &others) != 0) return std::nullopt;
  if (here >= 0) CPU_CLR(static_cast<std::size_t>(here), &others);
  if (CPU_COUNT(&others) == 0) return std::nullopt;
  return others;
}
#else
// Elsewhere the threads go where the scheduler puts them.
struct Processors {};
std::vector<Processors> processor_shares(int) { return {}; }
std::optional<Processors> processors_but_current() { return std::nullopt; }
struct KeptTo {
  explicit KeptTo(const Processors*) {}
};
class StartedThread {
 public:
  static std::optional<StartedThread> start(std::function<void()> main, const Processors*) {
    try {
      return StartedThread(std::thread(std::move(main)));
    } catch (const std::system_error&) {
      return std::nullopt;
    }
  }
  void join() { thread_.join(); }

 private:
  explicit StartedThread(std::thread thread) : thread_(std::move(thread)) {}
  std::thread thread_;
};
#endif

}  // namespace

// The threads started for a team and what they wait for. A loop is handed
// to them by `job` and a new `generation`, both written under the mutex
// (which a sleeping thread waits on) and read after the generation's
// acquire.
class LoopTeam::Crew {
 public:
  explicit Crew(int threads) : shares_(threads > 1 ? processor_shares(threads) : std::vector<Processors>{}) {
    // Room first: once a thread runs, nothing here may throw (a thread that
    // cannot be started is none), or it would be left serving a team that
    // is gone.
    started_.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
    for (int t = 1; t < threads; ++t) {
      const Processors* processors = shares_.empty() ? nullptr : &shares_[static_cast<std::size_t>(t)];
      auto thread = StartedThread::start([this, t] { serve(t); }, processors);
      if (!thread) break;
      started_.push_back(std::move(*thread));
    }
  }
  ~Crew() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    for (StartedThread& thread : started_) thread.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  int threads() const noexcept { return static_cast<int>(started_.size()) + 1; }

  void run(const std::function<void()>& work) {
    if (started_.empty()) {
      work();
      return;
    }
    busy_.store(static_cast<int>(started_.size()), std::memory_order_relaxed);
    {
      const std::lock_guard lock(mutex_);
      job_ = &work;
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    {
      const KeptTo kept(shares_.empty() ? nullptr : &shares_[0]);
      work();
    }
    // The others end their last pieces about when the caller does.
    if (spin_until([&] { return busy_.load(std::memory_order_acquire) == 0; }, spin_before_sleeping)) return;
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return busy_.load(std::memory_order_acquire) == 0; });
  }

 private:
  void serve(int number) {
    current_team_number = number;
    std::uint64_t seen = 0;
    for (;;) {
      const auto next = [&] { return generation_.load(std::memory_order_acquire) != seen; };
      if (!spin_until(next, spin_before_sleeping)) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, next);
      }
      const std::function<void()>* job = nullptr;
      {
        const std::lock_guard lock(mutex_);
        seen = generation_.load(std::memory_order_relaxed);
        if (stopping_) return;
        job = job_;
      }
      (*job)();
      if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::lock_guard lock(mutex_);
        finished_.notify_one();
      }
    }
  }

  std::vector<Processors> shares_;  // share t for thread t; none: unplaced
  std::vector<StartedThread> started_;
  std::mutex mutex_;
  std::condition_variable wake_;      // a new generation
  std::condition_variable finished_;  // busy_ reached 0
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> busy_{0};  // started threads still in the current job
  const std::function<void()>* job_ = nullptr;
  bool stopping_ = false;
};

LoopTeam::LoopTeam(int threads) : crew_(std::make_unique<Crew>(threads)) {}
LoopTeam::~LoopTeam() = default;
int LoopTeam::threads() const noexcept { return crew_->threads(); }
void LoopTeam::run(const std::function<void()>& work) { crew_->run(work); }

int team_thread_number() { return current_team_number; }

class ThreadBeside::Running {
 public:
  explicit Running(std::function<void()> task) {
    const std::optional<Processors> others = processors_but_current();
    thread_ = StartedThread::start(task, others ? &*others : nullptr);
    if (!thread_) task();  // no thread to spare: the task is done here and now
  }
  void join() {
    if (thread_) thread_->join();
    thread_.reset();
  }

 private:
  std::optional<StartedThread> thread_;
};

ThreadBeside::ThreadBeside(std::function<void()> task) : running_(std::make_unique<Running>(std::move(task))) {}
ThreadBeside::~ThreadBeside() { join(); }
void ThreadBeside::join() {
  if (running_) running_->join();
}

}  // namespace spme
