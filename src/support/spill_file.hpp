#pragma once
// A scratch file without a name, for the parts of an output that are
// written in another order than they are found (each operator's elements
// arrive block by block, side by side with the other operators', but are
// written one operator after the other). Its bytes stay in memory while
// the scratch files of one output together hold no more than a budget
// (SpillBudget); beyond it they go to the file. The file is made in the
// output's own directory, so it takes room where the output will and never
// on a small /tmp, and, having no name, it vanishes when it is closed or
// when the process ends, however it ends: an interrupted run leaves
// nothing of it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace spme {

// The bytes the scratch files of one output may hold in memory together.
class SpillBudget {
 public:
  explicit SpillBudget(std::uint64_t bytes) : left_(bytes) {}
  // Takes `bytes` of the budget when that many are left.
  bool take(std::uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }
  void give_back(std::uint64_t bytes) { left_ += bytes; }
  std::uint64_t left() const { return left_; }

 private:
  std::uint64_t left_;
};

class SpillFile {
 public:
  // A scratch file in `directory`, holding its first bytes in memory
  // within `budget` (which must outlive it). Failures are reported as
  // FileError naming `output`, the file the scratch file is part of.
  SpillFile(const std::filesystem::path& directory, std::string output, SpillBudget& budget);
  ~SpillFile();
  SpillFile(SpillFile&& other) noexcept;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  SpillFile& operator=(SpillFile&&) = delete;

  // Appends bytes (to memory, or through a buffer to the file). Throws
  // FileError.
  void write(std::string_view bytes);

  // Gives up every byte, in memory and on disk, once they are copied.
  void release();

  // The bytes written so far.
  std::uint64_t size() const noexcept { return size_; }

  // Hands the bytes from `offset` on to `sink`, a large piece at a time:
  // all of them, or the first `limit`. Returns how many it handed on.
  // Throws FileError.
  std::uint64_t copy_to(const std::function<void(std::string_view)>& sink, std::uint64_t offset = 0,
                        std::uint64_t limit = UINT64_MAX);

 private:
  void flush();
  void open_file();

  std::filesystem::path directory_;
  std::string output_;
  SpillBudget* budget_;
  int fd_ = -1;  // none while every byte is in memory
  // The bytes in memory (those before the file's), in pieces of a fixed
  // size: growing never moves what is held.
  std::vector<std::string> held_;
  std::uint64_t held_size_ = 0;
  std::uint64_t taken_ = 0;  // of the budget
  std::string buffer_;       // bytes on their way to the file
  std::uint64_t size_ = 0;
};

// The directory an output's scratch files go to: the target's own
// directory, or the system's scratch directory for standard output and
// other streams.
std::filesystem::path spill_directory(const std::filesystem::path& target, bool stream);

}  // namespace spme
