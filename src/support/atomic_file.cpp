#include "support/atomic_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace spme {
namespace {

// Small pieces are gathered into a buffer that stays in the core's cache;
// pieces of `direct_limit` bytes or more go to the kernel as they are,
// behind what is buffered, in one call. (A large buffer costs more than
// it saves: the kernel then copies from memory the cache no longer holds.)
constexpr std::size_t buffer_limit = std::size_t{256} << 10;
constexpr std::size_t direct_limit = std::size_t{32} << 10;
// Writes that begin and end on these boundaries of the file let the kernel
// keep its pages in large folios: on ext4 the same 31 MB took a quarter
// less of its time written in pieces of 64 KiB on their boundaries than in
// pieces of some 57 KB anywhere. So the file is written up to the last
// boundary it can reach, and what lies beyond waits in the buffer for the
// next write.
constexpr std::uint64_t write_granule = std::uint64_t{64} << 10;

std::string system_problem(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

bool path_exists(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// The descriptor of this process that `path` names as a file, if it names
// one: /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N or
// /proc/PID/fd/N with this process's PID.
std::optional<int> descriptor_named(const std::filesystem::path& path) {
  const std::string text = path.lexically_normal().string();
  const std::string pid = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(pid)}) {
    if (!text.starts_with(prefix) || text.size() == prefix.size()) continue;
    int fd = 0;
    const char* first = text.data() + prefix.size();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, fd);
    if (error == std::errc() && end == last) return fd;
  }
  return std::nullopt;
}

// Where `target` leads through its chain of symbolic links: a file (or
// where a missing one would be), or one of this process's descriptors. A
// loop of links is an error.
std::variant<std::filesystem::path, int> followed_links(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    if (const std::optional<int> fd = descriptor_named(path)) return *fd;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) throw FileError(path.string(), system_problem("cannot follow the link", error.value()));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  throw FileError(path.string(), system_problem("cannot follow the link", ELOOP));
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, Existing existing)
    : target_(std::move(target)), existing_(existing) {
  const std::string name = target_.string();
  const OutputTarget where = output_target(target_);
  if (where.descriptor) {
    // Written through the descriptor itself, at its offset and in its
    // mode (appending, say), as standard output is.
    fd_ = ::fcntl(*where.descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) throw FileError(name, system_problem("cannot open for writing", errno));
    return;
  }
  const std::filesystem::path& file = where.file;
  if (where.stream) {
    // A device, a pipe or a socket has no half-written state to protect and
    // cannot be replaced by renaming (which would put a plain file in the
    // place of /dev/full or of a named pipe).
    fd_ = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(name, system_problem("cannot open for writing", errno));
    return;
  }
  if (existing_ == Existing::refuse && path_exists(target_)) throw FileError(name, "exists; not overwritten");
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) throw FileError(name, "is a directory");
  // A hidden name beside the file: ".NAME.XXXXXX".
  const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
  std::string hidden = ".";
  hidden.append(file.filename().string()).append(".XXXXXX");
  const std::string pattern = (directory / hidden).string();
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  directory_ = MadeDirectory(file.parent_path(), name);
  {
    const HeldSignals held;
    fd_ = ::mkstemp(text.data());
    if (fd_ >= 0) registered_ = RegisteredTemporary(text.data(), TemporaryKind::file);
  }
  if (fd_ < 0) throw FileError(name, system_problem("cannot create a file beside it", errno));
  temporary_ = text.data();
  renamed_onto_ = file;
  // mkstemp makes the file readable by its owner only; give it the mode an
  // ordinary new file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

void AtomicFile::write(std::string_view bytes) {
  // A large piece goes straight to the file, without a copy through the
  // buffer, up to the last boundary within it; only the rest is copied.
  const std::uint64_t start = written_ + buffer_.size();
  const std::uint64_t boundary = (start + bytes.size()) / write_granule * write_granule;
  if (bytes.size() >= direct_limit && boundary > start) {
    const auto now = static_cast<std::size_t>(boundary - start);
    write_through(buffer_, bytes.substr(0, now));
    buffer_.assign(bytes.substr(now));
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= buffer_limit) {
    // Up to the last boundary; the rest moves to the buffer's front.
    const auto now = static_cast<std::size_t>((written_ + buffer_.size()) / write_granule * write_granule - written_);
    write_through(std::string_view(buffer_).substr(0, now), {});
    buffer_.erase(0, now);
  }
}

void AtomicFile::flush() {
  write_through(buffer_, {});
  buffer_.clear();
}

void AtomicFile::write_through(std::string_view first, std::string_view second) {
  iovec pieces[2] = {{const_cast<char*>(first.data()), first.size()},
                     {const_cast<char*>(second.data()), second.size()}};
  iovec* at = pieces;
  int left = 2;
  while (left > 0) {
    if (at->iov_len == 0) {
      ++at;
      --left;
      continue;
    }
    const ssize_t written = ::writev(fd_, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      discard();
      throw FileError(target_.string(), system_problem("cannot write", error));
    }
    written_ += static_cast<std::uint64_t>(written);
    // Past the pieces written whole, into the one written in part.
    auto done = static_cast<std::size_t>(written);
    while (left > 0 && done >= at->iov_len) {
      done -= at->iov_len;
      ++at;
      --left;
    }
    if (left > 0) {
      at->iov_base = static_cast<char*>(at->iov_base) + done;
      at->iov_len -= done;
    }
  }
}

std::filesystem::path AtomicFile::hand_over() {
  if (temporary_.empty()) return {};
  finish();
  return temporary_;
}

void AtomicFile::finish() {
  if (fd_ >= 0) {
    flush();
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
      const int error = errno;
      discard();
      throw FileError(target_.string(), system_problem("cannot write", error));
    }
  }
}

void AtomicFile::commit() {
  finish();
  if (temporary_.empty()) {  // a stream: nothing to rename
    committed_ = true;
    return;
  }
  // The rename and the forgetting of the temporary are one step to the
  // handler of interrupts.
  const HeldSignals held;
  if (existing_ == Existing::refuse) {
    // link() refuses an existing target, so a file that appeared since the
    // start is not overwritten either; without hard links, a rename that
    // refuses one does the same.
    int error = ::link(temporary_.c_str(), renamed_onto_.c_str()) == 0 ? 0 : errno;
    const bool linked = error == 0;
    if (no_hard_links(error))
      error =
          ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, renamed_onto_.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (error != 0) {
      discard();
      throw FileError(target_.string(),
                      error == EEXIST ? "exists; not overwritten" : system_problem("cannot create", error));
    }
    if (linked) ::unlink(temporary_.c_str());
  } else if (::rename(temporary_.c_str(), renamed_onto_.c_str()) != 0) {
    const int error = errno;
    discard();
    throw FileError(target_.string(), system_problem("cannot replace", error));
  }
  registered_.forget();
  committed_ = true;
}

void AtomicFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    const HeldSignals held;
    ::unlink(temporary_.c_str());
    registered_.forget();
  }
  temporary_.clear();
}

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes, Existing existing) {
  AtomicFile file(target, existing);
  file.write(bytes);
  file.commit();
}

OutputTarget output_target(const std::filesystem::path& target) {
  OutputTarget where;
  const std::variant<std::filesystem::path, int> led = followed_links(target);
  if (const int* fd = std::get_if<int>(&led)) {
    where.descriptor = *fd;
    where.stream = true;
    return where;
  }
  where.file = std::get<std::filesystem::path>(led);
  where.stream = names_stream(where.file);
  return where;
}

bool names_stream(const std::filesystem::path& file) noexcept {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode);
}

bool no_hard_links(int error) noexcept { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace spme
