// spme run: the batch run in other directories, one after the other or
// side by side.

#include <array>
#include <string>
#include <vector>

#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "commands/run_dirs.hpp"

namespace spme {

// Parses the options and directories, runs each directory, and returns 0 only when every run
// exited with status 0.
int run_dirs_command(std::span<const std::string_view> args, std::ostream&, std::ostream& err) {
  int jobs = 1;
  std::vector<std::string> dirs;
  // --jobs and its alias -j share one callback; each takes a whole number from 1 to 256.
  const auto take_jobs = [&](std::string_view value) { jobs = parse_int_option("--jobs", value, 1, 256); };
  const std::array<CommandOption, 2> options_table = {CommandOption{"--jobs", true, take_jobs},
                                                      CommandOption{"-j", true, take_jobs}};
  parse_options(args, options_table, [&](std::string_view dir) {
    if (dir.empty()) throw UsageError("an empty directory name");
    dirs.emplace_back(dir);
  });
  // With no directory given, the run happens in the current directory.
  if (dirs.empty()) dirs.emplace_back(".");

  std::vector<std::string> failed;
  run_in_dirs(dirs, jobs, [&](const DirRunResult& result) {
    // Each run's errors are written and flushed as its result is reported, in the order of the
    // list.
    err << result.errors << std::flush;
    if (result.status != 0) failed.push_back(result.dir);
  });
  if (failed.empty()) return 0;
  // The summary of failed runs is printed only when more than one directory was given.
  if (dirs.size() > 1) {
    err << "spme: run: " << failed.size() << " of " << dirs.size() << " runs failed:";
    for (const std::string& dir : failed) err << ' ' << dir;
    err << '\n';
  }
  return 1;
}

}  // namespace spme
