#pragma once
// Python as a reader this project did not write: a script run in a scratch
// directory with /usr/bin/python3. A test that needs it skips when Python or
// one of its modules is missing, and fails then under SPME_REQUIRE_ALL=1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run_in_dir.hpp"

namespace spme::testing {

// What of /usr/bin/python3 and `modules` (comma-separated, e.g. "h5py") is
// missing, or an empty string when nothing is.
inline std::string python_missing(const std::string& modules = "") {
  if (!fs::exists("/usr/bin/python3")) return "/usr/bin/python3";
  if (modules.empty()) return "";
  const auto imported = run_in_dir(fs::temp_directory_path(), "-c 'import " + modules + "'", "/usr/bin/python3");
  return imported.status == 0 ? "" : "the Python module(s) " + modules;
}

// Writes `script` as check.py into `dir` and runs it there.
inline ProcessResult run_python(const fs::path& dir, const std::string& script) {
  write_file(dir / "check.py", script);
  return run_in_dir(dir, "check.py", "/usr/bin/python3");
}

}  // namespace spme::testing

#define REQUIRE_PYTHON_MODULES(modules)                                                        \
  do {                                                                                         \
    const std::string spme_missing_ = ::spme::testing::python_missing(modules);                \
    if (!spme_missing_.empty()) {                                                              \
      const char* spme_all_ = std::getenv("SPME_REQUIRE_ALL");                                 \
      if (spme_all_ && std::string(spme_all_) == "1") FAIL() << spme_missing_ << " is needed"; \
      GTEST_SKIP() << "no " << spme_missing_;                                                  \
    }                                                                                          \
  } while (false)
