#pragma once
// The base of every error that ends a command with one diagnostic line. Each
// layer words its own diagnostics (a record's columns read "columns 5-6", a
// basis's column ":5"), so the base takes the line as the layer made it and
// keeps beside it where the line points, as far as the layer knows. A
// command then needs one catch for them all: it prints `spme: ` and what().

#include <stdexcept>
#include <string>
#include <utility>

namespace spme {

// Columns counted from 1; first 0 when the failure concerns no columns.
struct Columns {
  int first = 0;
  int last = 0;
};

// Where a diagnostic points. Every part is empty or 0 when unknown.
struct Location {
  std::string file;  // a file, or the source of a text ("basis" for a command-line basis)
  long line = 0;     // its line or record, counted from 1
  Columns columns;
};

class Error : public std::runtime_error {
 public:
  // `diagnostic` is the whole line after "spme: ", without a line feed.
  explicit Error(const std::string& diagnostic, Location location = {})
      : std::runtime_error(diagnostic), location_(std::move(location)) {}

  const Location& location() const noexcept { return location_; }

 private:
  Location location_;
};

}  // namespace spme
