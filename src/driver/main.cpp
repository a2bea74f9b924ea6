// spme: single-particle matrix elements in a spherical harmonic-oscillator
// basis. Without arguments it reads "tamu.dat" and "tamur.dat" of the
// current directory and writes "povel1.dat" and "povel2.dat" there. Any
// other argument list belongs to the command line (commands/command_line.hpp):
// --help, --version or one of its commands, and what none of them claims is
// a usage error.

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "batch/run.hpp"
#include "commands/command_line.hpp"
#include "support/temporaries.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A write past the file-size limit fails with EFBIG and is reported like
  // any refused write, instead of ending the process by SIGXFSZ with
  // temporary files left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return spme::run(std::cerr);
  // A command interrupted by SIGINT, SIGTERM or SIGHUP removes its unfinished
  // output and ends with one line (the batch run, which writes its listings
  // in place, keeps the signals' own ending).
  spme::remove_temporaries_on_interrupt();
  if (const auto status = spme::run_command(args, std::cout, std::cerr)) return *status;
  return spme::run(std::cerr);
}
