#pragma once
// The paths this process has made beside its outputs and not yet renamed or
// removed: the hidden temporary files and directories of the atomic writes,
// and the directories made for an output (support/made_directory.hpp).
// Should the process be stopped by SIGINT, SIGTERM or SIGHUP, the handler
// installed by remove_temporaries_on_interrupt() removes every one of them,
// so that an interrupted command leaves nothing behind and every existing
// target as it was.
//
// The handler runs at any moment and on any thread, the threads of the
// engines' loops included, and may allocate nothing: the paths are kept in
// a table of fixed slots, each taken and given back by atomic operations. A path is
// registered at once after it is made and forgotten at once after it is
// renamed or removed, both inside HeldSignals, which the handler waits for;
// so it never removes a temporary that has just become a target.

#include <signal.h>

#include <filesystem>

namespace spme {

enum class TemporaryKind {
  file,       // unlinked
  directory,  // emptied (whatever is in it) and removed
};

// A registered path, forgotten when the object goes. When the table is full
// (more temporaries at once than any command makes) or the path too long,
// the path is simply not registered: its writer still removes it on every
// ordinary way out.
class RegisteredTemporary {
 public:
  RegisteredTemporary() noexcept = default;
  RegisteredTemporary(const std::filesystem::path& path, TemporaryKind kind) noexcept;
  RegisteredTemporary(RegisteredTemporary&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  RegisteredTemporary& operator=(RegisteredTemporary&& other) noexcept;
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
  ~RegisteredTemporary() { forget(); }

  // The path has been renamed or removed (or is to stay): the handler is
  // no longer to touch it.
  void forget() noexcept;

 private:
  int slot_ = -1;
};

// A stretch of code during which the handler does not act: the three
// signals are blocked on this thread, and a handler running on another
// thread waits until every such stretch has ended. Making a temporary and
// registering it, or renaming it and forgetting it, happen inside one, so
// that each pair looks like one step to the handler. A thread entering one
// after the handler has started stops there until the handler ends the
// process. Nests.
class HeldSignals {
 public:
  HeldSignals() noexcept;
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// Installs the handler of SIGINT, SIGTERM and SIGHUP that removes every
// registered path, writes one line ("spme: interrupted (SIGINT)") and ends
// the process with status 128 + the signal's number.
void remove_temporaries_on_interrupt();

// Tells that handler whether a line of its own is drawn on the error stream
// (a terminal's progress line, "\r...\033[K"), which it erases before its
// message, rather than let the message run on after it.
void terminal_line_drawn(bool drawn) noexcept;

}  // namespace spme
