#pragma once
// The threads of a computation: a team for its loops, started once and
// kept between loops, each thread on processors of its own; and a thread
// started beside the caller for a task of its own. Why they are placed by
// hand is told in loop_team.cpp.

#include <functional>
#include <memory>

namespace spme {

class LoopTeam {
 public:
  // A team of `threads` (at least 1): the caller of run() and threads - 1
  // started now. One that cannot be started leaves its work to the others.
  explicit LoopTeam(int threads);
  ~LoopTeam();
  LoopTeam(const LoopTeam&) = delete;
  LoopTeam& operator=(const LoopTeam&) = delete;

  // The threads run() runs on: the caller and those started.
  int threads() const noexcept;

  // work() on every thread of the team at once, the caller as number 0 and
  // the others as 1.. (team_thread_number), the caller kept to its own
  // processors meanwhile; returns once every one has returned. `work` must
  // not throw.
  void run(const std::function<void()>& work);

 private:
  class Crew;
  std::unique_ptr<Crew> crew_;
};

// The number, from 0, of the calling thread within the team whose work it
// runs; 0 outside a team's work.
int team_thread_number();

// A task on a thread of its own, started on processors other than the
// caller's where the process may use others (so that it does not wait for
// the caller's processor, nor the caller for it). join() waits for it; the
// destructor does when join() was not called.
class ThreadBeside {
 public:
  explicit ThreadBeside(std::function<void()> task);
  ~ThreadBeside();
  ThreadBeside(const ThreadBeside&) = delete;
  ThreadBeside& operator=(const ThreadBeside&) = delete;
  void join();

 private:
  class Running;
  std::unique_ptr<Running> running_;
};

}  // namespace spme
