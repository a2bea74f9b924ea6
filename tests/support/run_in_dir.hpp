#pragma once
// Runs the spme executable in a scratch directory, as a user would.

#include <filesystem>
#include <string>

namespace spme::testing {

struct ProcessResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // error stream
};

// A fresh empty directory under the system's temporary directory, removed
// when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// Copies the two decks "tamu.dat" and "tamur.dat" of folder `from` into `to`.
void copy_decks(const std::filesystem::path& from, const std::filesystem::path& to);

// Runs `executable` with `arguments` (already shell-quoted) in `dir`.
ProcessResult run_in_dir(const std::filesystem::path& dir, const std::string& arguments = "",
                         const std::string& executable = SPME_EXECUTABLE);

}  // namespace spme::testing
