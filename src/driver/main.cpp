// spme: single-particle matrix elements in a spherical harmonic-oscillator
// basis. Without arguments it reads "tamu.dat" and "tamur.dat" of the
// current directory and writes "povel1.dat" and "povel2.dat" there; --help,
// --version, check, show and diff look at a run from outside, run runs it in
// other directories, and any other argument list is a usage error.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "batch/run.hpp"
#include "commands/command_line.hpp"

namespace {

// What a command printed must have reached standard output: a report cut
// short by a full disk or a closed pipe is a failure, not a success. The
// statuses that stand for a report are 0, and for check its findings (1, 2)
// and for diff its differences (1); diff's status for trouble is 2. A
// command that failed otherwise has said why already.
int checked_output(int status, std::string_view command) {
  const bool reported =
      status == 0 || (command == "check" && (status == 1 || status == 2)) || (command == "diff" && status == 1);
  if (!reported) return status;
  errno = 0;
  std::cout.flush();
  if (std::cout) return status;
  std::cerr << "spme: standard output: cannot write" << (errno != 0 ? ": " : "")
            << (errno != 0 ? std::strerror(errno) : "") << '\n';
  return command == "diff" ? 2 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A write past the file-size limit fails with EFBIG and is reported like
  // any refused write, instead of ending the process by SIGXFSZ with
  // temporary files left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto status = spme::run_command(args, std::cout, std::cerr))
    return checked_output(*status, args.empty() ? std::string_view{} : args[0]);
  return spme::run(std::cerr);
}
