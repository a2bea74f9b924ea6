#include "python/interrupt.hpp"

#include <Python.h>

namespace spme::python {
namespace {

// Often enough that Ctrl-C answers at once, seldom enough that taking the
// lock costs nothing measurable.
constexpr std::chrono::milliseconds poll_interval{20};

}  // namespace

SignalWatch::SignalWatch() : caller_(std::this_thread::get_id()), last_poll_(std::chrono::steady_clock::now()) {}

std::function<bool()> SignalWatch::hook() {
  return [this] { return poll(); };
}

bool SignalWatch::poll() {
  if (raised_.load()) return true;
  // Python runs signal handlers on its main thread only, and only a thread
  // that holds a thread state may take the lock: the caller's.
  if (std::this_thread::get_id() != caller_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_poll_ < poll_interval) return false;
  last_poll_ = now;
  const PyGILState_STATE state = PyGILState_Ensure();
  const bool raised = PyErr_CheckSignals() != 0;
  PyGILState_Release(state);
  if (raised) raised_.store(true);
  return raised;
}

}  // namespace spme::python
