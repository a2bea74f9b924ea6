#pragma once

#include <string>

namespace spme {

// The path of file `name` in `dir`; the bare name for the current
// directory, so that diagnostics read like those of the run.
std::string path_in(const std::string& dir, const std::string& name);

}  // namespace spme
