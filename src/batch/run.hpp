#pragma once
// The run: pass one between "tamu.dat" and "povel1.dat", then pass two
// between "tamur.dat" and "povel2.dat", in a fixed order of opens and closes.

#include <ostream>
#include <string>
#include <string_view>

namespace spme {

// Runs both passes on the files of the current directory. Returns the exit
// status (0 after a complete run, 1 after a failure, whose one-line
// diagnostic goes to `diagnostics`).
int run(std::ostream& diagnostics);

// The same run with every unit backed by memory: the two decks in, the two
// listing files out, nothing touched on disk.
struct MemoryRun {
  std::string povel1;
  std::string povel2;
  int status = 0;
  std::string diagnostic;  // empty after a complete run
};
MemoryRun run_in_memory(std::string_view tamu, std::string_view tamur);

}  // namespace spme
