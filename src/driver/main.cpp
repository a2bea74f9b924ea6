// spme: single-particle matrix elements in a spherical harmonic-oscillator
// basis. Without arguments it reads "tamu.dat" and "tamur.dat" of the
// current directory and writes "povel1.dat" and "povel2.dat" there; --help,
// --version, check, show and diff look at a run from outside, run runs it in
// other directories, and any other argument list is a usage error.

#include <iostream>
#include <string_view>
#include <vector>

#include "commands/command_line.hpp"
#include "driver/run.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto status = spme::run_command(args, std::cout, std::cerr)) return *status;
  return spme::run(std::cerr);
}
