/*
 * Joins a basis error's source, line and column into its message, and declares notation and
 * basis-file entry points that each throw a BasisError without reading their input.
 */
#include "basis/basis.hpp"

namespace spme {

// A line or column of 0 or less is left out of the message: ("basis", 0, 0, "x") reads "basis: x",
// and ("f", 3, 7, "x") reads "f:3:7: x".
BasisError::BasisError(std::string source, long line, int column, const std::string& problem)
    : std::runtime_error(source + (line > 0 ? ":" + std::to_string(line) : std::string()) +
                         (column > 0 ? ":" + std::to_string(column) : std::string()) + ": " + problem),
      source_(std::move(source)),
      line_(line),
      column_(column) {}

// Placeholders until the notation is parsed.
std::vector<Orbit> parse_basis_notation(std::string_view, Projections) {
  throw BasisError("basis", 0, 0, "the basis notation is not available yet");
}
std::vector<Orbit> read_basis_file(const std::string& path) {
  throw BasisError(path, 0, 0, "basis files are not available yet");
}

}  // namespace spme
