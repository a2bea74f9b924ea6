#pragma once
// Ctrl-C during a long computation. The engines run with the interpreter's
// lock released, so Python's own handler of SIGINT only sets a flag that
// the interpreter looks at when it runs again. The engines ask a hook after
// each block of rows whether to stop; this one, on the thread that called
// from Python and at most every few milliseconds, takes the lock back for a
// moment and lets the interpreter run its signal handlers
// (PyErr_CheckSignals). When a handler raised (KeyboardInterrupt), the
// engine stops, and the exception, left pending, is raised on return.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace spme::python {

class SignalWatch {
 public:
  SignalWatch();

  // The engine's cancellation hook: whether a signal handler raised.
  std::function<bool()> hook();

  // Whether a handler raised, leaving its exception pending in the calling
  // thread.
  bool raised() const { return raised_.load(); }

 private:
  bool poll();

  std::thread::id caller_;
  std::chrono::steady_clock::time_point last_poll_;
  std::atomic<bool> raised_{false};
};

}  // namespace spme::python
