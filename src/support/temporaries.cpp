#include "support/temporaries.hpp"

#include <unistd.h>

#include <cstring>

#include "support/temporary_slots.hpp"

namespace spme {
namespace temporary_slots {

constinit Slot table[slot_count];
constinit std::atomic<int> open_sections{0};
constinit std::atomic<bool> interrupting{false};
constinit std::atomic<bool> line_drawn{false};

int take(const char* path, State state) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= path_capacity) return -1;
  for (std::size_t i = 0; i < slot_count; ++i) {
    int expected = empty;
    if (!table[i].state.compare_exchange_strong(expected, filling)) continue;
    std::memcpy(table[i].path, path, length + 1);
    table[i].users = 1;
    table[i].state.store(state, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void give_back(int slot) noexcept {
  Slot& entry = table[slot];
  int state = entry.state.load();
  while (state != taken) {
    if (entry.state.compare_exchange_weak(state, empty)) return;
  }
  wait_for_the_end();
}

void wait_for_the_end() noexcept {
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) ::pause();
}

}  // namespace temporary_slots

namespace {

sigset_t interrupt_signals() noexcept {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, SIGINT);
  ::sigaddset(&set, SIGTERM);
  ::sigaddset(&set, SIGHUP);
  return set;
}

// How deep this thread is in HeldSignals stretches.
constinit thread_local int held_depth = 0;

}  // namespace

RegisteredTemporary::RegisteredTemporary(const std::filesystem::path& path, TemporaryKind kind) noexcept
    : slot_(temporary_slots::take(path.c_str(),
                                  kind == TemporaryKind::file ? temporary_slots::file : temporary_slots::directory)) {}

RegisteredTemporary& RegisteredTemporary::operator=(RegisteredTemporary&& other) noexcept {
  if (this != &other) {
    forget();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void RegisteredTemporary::forget() noexcept {
  if (slot_ >= 0) temporary_slots::give_back(slot_);
  slot_ = -1;
}

HeldSignals::HeldSignals() noexcept {
  // Only the outermost stretch of a thread counts: one nested in it is
  // already waited for, and must not stop there (its thread would then
  // never end the stretch the handler waits for).
  if (held_depth++ > 0) return;
  const sigset_t held = interrupt_signals();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  temporary_slots::open_sections.fetch_add(1);
  // After the count is raised: either the handler sees it and waits, or
  // this thread sees the handler started and stops here.
  if (temporary_slots::interrupting.load()) {
    temporary_slots::open_sections.fetch_sub(1);
    temporary_slots::wait_for_the_end();
  }
}

HeldSignals::~HeldSignals() {
  if (--held_depth > 0) return;
  temporary_slots::open_sections.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void terminal_line_drawn(bool drawn) noexcept { temporary_slots::line_drawn.store(drawn); }

}  // namespace spme
