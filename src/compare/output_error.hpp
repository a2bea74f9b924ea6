#pragma once
// The error of the outputs of compute read back for diff: which file, which
// line (0 when the problem is the file's as a whole, or it has no lines),
// and what is wrong, as one diagnostic line `spme: FILE:LINE: problem`.

#include <string>

#include "support/error.hpp"

namespace spme {

class OutputError : public Error {
 public:
  OutputError(const std::string& file, long line, const std::string& problem);

  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string problem_;
};

}  // namespace spme
