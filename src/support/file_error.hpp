#pragma once
// The error of the output files that the commands write beyond the batch
// run: which file, and what went wrong, for one diagnostic line
// `spme: FILE: problem`.

#include <string>
#include <utility>

#include "support/error.hpp"

namespace spme {

class FileError : public Error {
 public:
  FileError(const std::string& file, std::string problem)
      : Error(file + ": " + problem, Location{.file = file, .line = 0, .columns = {}}), problem_(std::move(problem)) {}
  const std::string& file() const noexcept { return location().file; }
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string problem_;
};

}  // namespace spme
