#pragma once
// A broken promise of the program found by a fuzz target: say which one and
// abort, so that libFuzzer keeps the input as a crash. The text goes where
// the sanitizers report, which stays visible when libFuzzer silences the
// target's error stream (-close_fd_mask=2).

#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <string>

namespace spme::fuzzing {

[[noreturn]] inline void broken(const char* promise) {
  __sanitizer_report_error_summary((std::string("spme fuzz target: broken promise: ") + promise).c_str());
  std::abort();
}

inline void require(bool kept, const char* promise) {
  if (!kept) broken(promise);
}

}  // namespace spme::fuzzing
