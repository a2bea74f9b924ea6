#pragma once
// Waiting without sleeping, for a moment: a thread put to sleep may take
// far longer to run again than the wait it sleeps through (on a virtual
// machine an idle virtual processor halts, and waking it measured up to
// milliseconds), so the threads of a loop spin a while first.

#include <chrono>

namespace spme {

// A pause inside a spin: the core's other hyperthread runs meanwhile, and
// the loop draws less power, where the processor has such an instruction.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins until done() or for `limit`; whether done() came true.
template <class Done>
bool spin_until(const Done& done, std::chrono::microseconds limit) {
  if (done()) return true;
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (int spins = 1; !done(); ++spins) {
    spin_pause();
    // The clock is read every 64 pauses: a read costs more than a pause.
    if (spins % 64 == 0 && std::chrono::steady_clock::now() > give_up) return done();
  }
  return true;
}

}  // namespace spme
