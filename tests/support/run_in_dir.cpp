#include "support/run_in_dir.hpp"

#include <sys/wait.h>

#include <cstdlib>

namespace spme::testing {

ProcessResult run_in_dir(const std::filesystem::path& dir, const std::string& arguments,
                         const std::string& executable) {
  // The streams are caught in a directory of their own: two tests may run
  // commands in one directory (the system's temporary one) at once.
  const ScratchDir captured;
  const std::string out_file = (captured / "stdout").string();
  const std::string err_file = (captured / "stderr").string();
  const std::string command = "cd '" + dir.string() + "' && '" + executable + "' " + arguments + " >'" + out_file +
                              "' 2>'" + err_file + "' </dev/null";
  const int raw = std::system(command.c_str());
  ProcessResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  return result;
}

}  // namespace spme::testing
