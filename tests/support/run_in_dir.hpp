#pragma once
// Runs the spme executable in a scratch directory, as a user would.

#include <filesystem>
#include <string>

#include "support/test_support.hpp"

namespace spme::testing {

struct ProcessResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // error stream
};

// Runs `executable` with `arguments` (already shell-quoted) in `dir`.
ProcessResult run_in_dir(const std::filesystem::path& dir, const std::string& arguments = "",
                         const std::string& executable = SPME_EXECUTABLE);

}  // namespace spme::testing
