#pragma once
// The directory an output goes into, made when it is missing but its own
// parent exists: a user naming runs/first.csv or `--dir runs` for a new
// folder gets it, while a path missing more than one level is a mistake
// worth hearing about ("the directory X does not exist"). A directory made
// here is removed again when no output lands in it (the command failed, or
// was interrupted: the signal handler removes it too), so that a failure
// leaves nothing behind. The outputs of one command that share the new
// directory (a deck pair, a CSV and its basis) share the one made here, and
// the last of them to go removes it if it is empty. Inside a temporary
// directory of an output nothing is made.

#include <filesystem>
#include <string>

namespace spme {

class MadeDirectory {
 public:
  MadeDirectory() noexcept = default;
  // `directory` is where the output `target` goes (empty: the current
  // directory). Throws FileError naming `target` when the directory and its
  // parent are both missing. Other failures to make it are left to the
  // output's own creation, which reports them.
  MadeDirectory(const std::filesystem::path& directory, const std::string& target);
  MadeDirectory(MadeDirectory&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  MadeDirectory& operator=(MadeDirectory&& other) noexcept;
  MadeDirectory(const MadeDirectory&) = delete;
  MadeDirectory& operator=(const MadeDirectory&) = delete;
  // Removes the directory if it was made for an output, no other output
  // still uses it and it is empty.
  ~MadeDirectory() { release(); }

 private:
  void release() noexcept;

  int slot_ = -1;  // in the table of temporaries, when the directory was made by this process
};

}  // namespace spme
