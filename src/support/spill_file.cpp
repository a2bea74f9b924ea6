/*
 * Collects an output's bytes that are written out of order, to be copied out later.
 * SpillFile::write keeps them in fixed-size pieces in memory while the shared SpillBudget grants
 * each write. From the first write it refuses, it opens an unnamed scratch file and sends that
 * write and every later one through a buffer flushed at 1 MiB. copy_to hands any range back:
 * memory pieces first, then, after a flush, the file through pread. release and the destructor
 * close the file and return the budget taken.
 */
#include "support/spill_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/file_error.hpp"

namespace spme {
namespace {

// One MiB: the size of each memory piece, the reserved size and flush threshold of the write
// buffer, and the largest read of copy_to.
constexpr std::size_t buffer_limit = std::size_t{1} << 20;

// Gives "what: reason", with the reason taken from strerror of the saved error.
std::string problem(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// An unnamed file in `directory`; where the file system has no unnamed
// files, a named one removed at once (named for an instant only).
int open_unnamed(const std::filesystem::path& directory) {
#ifdef O_TMPFILE
  const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these errors fall back to a named file; any other failure of O_TMPFILE is returned as is,
  // -1 with its errno.
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
#endif
  // mkstemp replaces the XXXXXX in place, so it needs a writable copy of the pattern ending in 0.
  std::string pattern = (directory / ".spme-spill.XXXXXX").string();
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  const int fd = ::mkstemp(text.data());
  // Unlinking at once removes the name; the descriptor stays usable, and the file goes when it is
  // closed.
  if (fd >= 0) ::unlink(text.data());
  return fd;
}

}  // namespace

// An empty directory means the current one.
SpillFile::SpillFile(const std::filesystem::path& directory, std::string output, SpillBudget& budget)
    : directory_(directory.empty() ? std::filesystem::path(".") : directory),
      output_(std::move(output)),
      budget_(&budget) {}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
  // budget_ is null only in an object moved from, which has nothing to give back.
  if (budget_ != nullptr) budget_->give_back(taken_);
}

SpillFile::SpillFile(SpillFile&& other) noexcept
    : directory_(std::move(other.directory_)),
      output_(std::move(other.output_)),
      budget_(other.budget_),
      fd_(other.fd_),
      held_(std::move(other.held_)),
      held_size_(other.held_size_),
      taken_(other.taken_),
      buffer_(std::move(other.buffer_)),
      size_(other.size_) {
  // The source is left owning no file and no budget, so its destructor closes nothing and gives
  // nothing back twice.
  other.fd_ = -1;
  other.budget_ = nullptr;
  other.taken_ = 0;
}

void SpillFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (budget_ != nullptr) budget_->give_back(taken_);
  taken_ = 0;
  // Swapping with an empty object frees the capacity, where clear() would keep it.
  std::vector<std::string>().swap(held_);
  held_size_ = 0;
  std::string().swap(buffer_);
  size_ = 0;
}

void SpillFile::open_file() {
  fd_ = open_unnamed(directory_);
  // Named by its folder: for standard output that is $TMPDIR's, not the
  // output's.
  if (fd_ < 0) {
    // errno is saved before the message is built, since building it may change errno.
    const int error = errno;
    throw FileError(output_, problem(("cannot make a scratch file in " + directory_.string()).c_str(), error));
  }
  buffer_.reserve(buffer_limit);
}

void SpillFile::write(std::string_view bytes) {
  // size_ counts every byte, wherever it is kept.
  size_ += bytes.size();
  if (fd_ < 0) {
    // The budget is taken for the whole write or not at all. With 100 bytes left, a write of 150
    // opens the file, and once fd_ is open no later write goes to memory, so held_size_ marks
    // where the file's bytes begin.
    if (budget_->take(bytes.size())) {
      taken_ += bytes.size();
      held_size_ += bytes.size();
      while (!bytes.empty()) {
        // Each piece is reserved at its full size, so appending never moves bytes already held. A
        // piece holding 1,048,000 bytes takes 576 of a 1000-byte write, and a new piece takes the
        // other 424.
        if (held_.empty() || held_.back().size() == buffer_limit) {
          held_.emplace_back();
          held_.back().reserve(buffer_limit);
        }
        const std::size_t room = buffer_limit - held_.back().size();
        held_.back().append(bytes.substr(0, room));
        bytes.remove_prefix(std::min(room, bytes.size()));
      }
      return;
    }
    open_file();
  }
  buffer_.append(bytes);
  // A write larger than the limit is appended whole, then written out by one flush.
  if (buffer_.size() >= buffer_limit) flush();
}

void SpillFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
    // retried.
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw FileError(output_, problem(("cannot write a scratch file in " + directory_.string()).c_str(), error));
    }
    done += static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

std::uint64_t SpillFile::copy_to(const std::function<void(std::string_view)>& sink, std::uint64_t offset,
                                 std::uint64_t limit) {
  // end is min(size_, offset + limit), worked out so that the default limit never overflows. With
  // size 10, offset 4 and limit 3, 6 bytes remain and 6 > 3, so end is 7; with offset 12, end is
  // 10 and nothing is copied.
  const std::uint64_t end = size_ - std::min(size_, offset) > limit ? offset + limit : size_;
  if (offset >= end) return 0;
  // The bytes in memory come first, then those of the file.
  std::uint64_t start = 0;  // of the piece in the bytes written
  for (const std::string& piece : held_) {
    const std::uint64_t piece_end = start + piece.size();
    if (offset < piece_end && start < end) {
      const std::uint64_t from = std::max(offset, start);
      sink(std::string_view(piece).substr(static_cast<std::size_t>(from - start),
                                          static_cast<std::size_t>(std::min(end, piece_end) - from)));
    }
    start = piece_end;
  }
  if (fd_ < 0 || end <= held_size_) return end - offset;
  flush();
  // File positions are those of the bytes written less held_size_: with 100 bytes held, offset 150
  // is read from file position 50.
  std::uint64_t at = std::max(offset, held_size_) - held_size_;
  const std::uint64_t stop = end - held_size_;
  std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(buffer_limit, stop - at)));
  while (at < stop) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), stop - at));
    const ssize_t got = ::pread(fd_, piece.data(), want, static_cast<off_t>(at));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(output_, problem("cannot read back its scratch file", errno));
    }
    // A read giving 0 bytes before stop means the file ended early; without this check the loop
    // would never end.
    if (got == 0) throw FileError(output_, "cannot read back its scratch file: it is shorter than written");
    sink(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    at += static_cast<std::uint64_t>(got);
  }
  return end - offset;
}

std::filesystem::path spill_directory(const std::filesystem::path& target, bool stream) {
  // A stream has no directory of its own: TMPDIR when it is set and not empty, else /tmp.
  if (stream) {
    const char* scratch = std::getenv("TMPDIR");
    return scratch != nullptr && *scratch != '\0' ? scratch : "/tmp";
  }
  // A bare file name has no parent path, so its scratch file goes in the current directory.
  return target.has_parent_path() ? target.parent_path() : ".";
}

}  // namespace spme
