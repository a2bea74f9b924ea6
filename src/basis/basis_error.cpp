/*
 * Builds a BasisError from a source, line, column and problem: the located text becomes the
 * Error's message, and the same values form its Location, with the column as both first and last.
 */
#include "basis/basis.hpp"

namespace spme {

namespace {

// "SOURCE:LINE:COLUMN: problem", without the parts that are 0.
std::string located(const std::string& source, long line, int column, const std::string& problem) {
  // ("f.txt", 3, 0, "bad") gives "f.txt:3: bad"; ("basis", 0, 5, "bad") gives "basis:5: bad".
  std::string text = source;
  if (line > 0) text.append(":").append(std::to_string(line));
  if (column > 0) text.append(":").append(std::to_string(column));
  return text.append(": ").append(problem);
}

}  // namespace

BasisError::BasisError(const std::string& source, long line, int column, const std::string& problem)
    : Error(located(source, line, column, problem),
            Location{.file = source, .line = line, .columns = {.first = column, .last = column}}) {}

}  // namespace spme
