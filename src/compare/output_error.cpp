#include "compare/output_error.hpp"

namespace spme {
namespace {

// "FILE:LINE: problem", without the line when it is 0.
std::string located(const std::string& file, long line, const std::string& problem) {
  std::string text = file;
  if (line > 0) text.append(":").append(std::to_string(line));
  return text.append(": ").append(problem);
}

}  // namespace

OutputError::OutputError(const std::string& file, long line, const std::string& problem)
    : Error(located(file, line, problem), Location{.file = file, .line = line, .columns = {}}), problem_(problem) {}

}  // namespace spme
