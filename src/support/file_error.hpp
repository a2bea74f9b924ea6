#pragma once
// The error of the output files that the commands write beyond the batch
// run: which file, and what went wrong, for one diagnostic line
// `spme: FILE: problem`.

#include <stdexcept>
#include <string>

namespace spme {

class FileError : public std::runtime_error {
 public:
  FileError(std::string file, std::string problem)
      : std::runtime_error(file + ": " + problem), file_(std::move(file)), problem_(std::move(problem)) {}
  const std::string& file() const noexcept { return file_; }
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string file_;
  std::string problem_;
};

}  // namespace spme
