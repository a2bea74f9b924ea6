#pragma once
// What the output tests write: a small ComputedRun with the cases a reader
// can get wrong (an empty operator, NaN and infinities, negative and
// subnormal values, values needing all 17 digits, two sets of different
// size and flags), and what the tests need to read it back.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "elements/computed.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {

inline ComputedRun sample_run() {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  ComputedRun run;
  ComputedSet first;
  first.set = 1;
  first.source = "N<=1, m>0 (notation)";
  first.orbits = {{1, 0, 1, 1}, {1, 0, 1, 0}, {2, 1, 2, 2}, {1, 2, 2, -1}};
  first.radial_phase = true;
  first.operators = {
      {"Y0",
       1e-10,
       {{1, 1, 0.1}, {2, 1, -2.5e-7}, {3, 3, 1.0000000000000002}, {4, 2, -1e-300}, {4, 4, 123456789.01234567}}},
      {"Y1", 1e-10, {}},
      {"R", 1e-7, {{3, 1, nan}, {4, 1, -inf}, {4, 3, inf}, {4, 4, 5e-324}}},
  };
  ComputedSet third;
  third.set = 3;
  third.source = "deck examples/sd";
  third.orbits = {{1, 1, 1, 1}, {1, 1, 1, 0}};
  third.sx_only = true;
  third.operators = {
      {"JX", 1e-10, {{1, 1, 0.5}, {2, 1, -0.5}}},
      {"SX", 1e-10, {{2, 2, -0.16666666666666666}}},
  };
  run.sets = {first, third};
  return run;
}

// A value as the readers print it: the hex of its 64 bits, or "nan" (the
// text formats keep no NaN payload).
inline std::string bits(double value) {
  if (value != value) return "nan";
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return text;
}

// Whether /usr/bin/python3 imports `modules`. When it does not, the test
// skips, or fails when SPME_REQUIRE_ALL=1 asks for every reader.
inline bool python_has(const std::string& modules, std::string& reason) {
  const std::string command = "/usr/bin/python3 -c 'import " + modules + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) return true;
  reason = "/usr/bin/python3 cannot import " + modules;
  return false;
}

inline bool everything_required() {
  const char* value = std::getenv("SPME_REQUIRE_ALL");
  return value != nullptr && std::string(value) == "1";
}

#define SPME_REQUIRE_PYTHON(modules)                               \
  do {                                                             \
    std::string reason_;                                           \
    if (!spme::testing::python_has(modules, reason_)) {            \
      if (spme::testing::everything_required()) FAIL() << reason_; \
      GTEST_SKIP() << reason_;                                     \
    }                                                              \
  } while (false)

// Runs one of the reader scripts beside this file on `path`.
inline ProcessResult run_reader(const std::string& script, const std::filesystem::path& path) {
  const std::filesystem::path scripts = SPME_OUTPUT_READERS;
  return run_in_dir(path.parent_path(), "'" + (scripts / script).string() + "' '" + path.string() + "'",
                    "/usr/bin/python3");
}

// The names in `dir`, hidden ones included.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace spme::testing
