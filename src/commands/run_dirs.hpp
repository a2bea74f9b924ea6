#pragma once
// The batch run in other directories: each in a child process of its own
// that changes into the directory and runs both passes exactly as `spme`
// started there without arguments would. A process per directory keeps the
// working directory, the unit table and the remembered values of one run
// away from every other, so runs may go side by side.

#include <functional>
#include <string>
#include <vector>

namespace spme {

struct DirRunResult {
  std::string dir;
  int status = 0;      // the run's exit status; 1 also when it could not start
  std::string errors;  // what it wrote on the error stream, lines naming `dir`
};

// Runs the batch in every directory of `dirs`, at most `jobs` at a time. The
// same directory never runs twice at once. `report` gets every result in the
// order of `dirs`, as soon as it and all before it are done, so that what is
// reported does not depend on `jobs`.
void run_in_dirs(const std::vector<std::string>& dirs, int jobs,
                 const std::function<void(const DirRunResult&)>& report);

// The error-stream text of a run in `dir`, with each line made to name it:
// "spme: tamu.dat:3: ..." becomes "spme: DIR/tamu.dat:3: ...", any other
// line of the run (the message of the Gamma function) is prefixed "DIR: ".
// For "." the text is returned as it is.
std::string attribute_to_dir(const std::string& dir, const std::string& errors);

}  // namespace spme
