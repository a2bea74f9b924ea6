#pragma once
// A scratch file without a name, for the parts of an output that are
// written in another order than they are found (each operator's elements
// arrive block by block, side by side with the other operators', but are
// written one operator after the other). It is made in the output's own
// directory, so it takes room where the output will and never on a small
// /tmp, and, having no name, it vanishes when it is closed or when the
// process ends, however it ends: an interrupted run leaves nothing of it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace spme {

class SpillFile {
 public:
  // A scratch file in `directory`. Failures are reported as FileError
  // naming `output`, the file the scratch file is part of.
  SpillFile(const std::filesystem::path& directory, std::string output);
  ~SpillFile();
  SpillFile(SpillFile&& other) noexcept;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  SpillFile& operator=(SpillFile&&) = delete;

  // Appends bytes (through a buffer). Throws FileError.
  void write(std::string_view bytes);

  // The bytes written so far.
  std::uint64_t size() const noexcept { return size_; }

  // Hands every byte from `offset` on to `sink`, a large piece at a time.
  // Throws FileError.
  void copy_to(const std::function<void(std::string_view)>& sink, std::uint64_t offset = 0);

 private:
  void flush();

  std::string output_;
  int fd_ = -1;
  std::string buffer_;
  std::uint64_t size_ = 0;
};

// The directory an output's scratch files go to: the target's own
// directory, or the system's scratch directory for standard output and
// other streams.
std::filesystem::path spill_directory(const std::filesystem::path& target, bool stream);

}  // namespace spme
