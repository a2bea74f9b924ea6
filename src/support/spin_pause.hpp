#pragma once
// A pause inside a spin: the core's other hyperthread runs meanwhile, and
// the loop draws less power, where the processor has such an instruction.

namespace spme {

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace spme
