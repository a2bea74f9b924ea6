#pragma once
// A broken promise of the program found by a fuzz target: say which one and
// abort, so that libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>

namespace spme::fuzzing {

[[noreturn]] inline void broken(const char* promise) {
  std::fprintf(stderr, "spme fuzz target: broken promise: %s\n", promise);
  std::abort();
}

inline void require(bool kept, const char* promise) {
  if (!kept) broken(promise);
}

}  // namespace spme::fuzzing
