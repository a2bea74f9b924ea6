#include "support/atomic_directory.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace spme {
namespace {

std::string system_problem(const char* what, int error) {
  std::string text(what);
  text.append(": ").append(std::strerror(error));
  return text;
}

void remove_tree(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

AtomicDirectory::AtomicDirectory(std::filesystem::path target, Existing existing, Owned owned)
    : target_(std::move(target)), existing_(existing), owned_(std::move(owned)) {
  check_target();
  // A hidden name beside the target: ".NAME.XXXXXX".
  const std::filesystem::path parent = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string hidden = ".";
  hidden.append(target_.filename().string()).append(".XXXXXX");
  const std::string pattern = (parent / hidden).string();
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  directory_ = MadeDirectory(target_.parent_path(), target_.string());
  bool made = false;
  {
    const HeldSignals held;
    made = ::mkdtemp(text.data()) != nullptr;
    if (made) registered_ = RegisteredTemporary(text.data(), TemporaryKind::directory);
  }
  if (!made) throw FileError(target_.string(), system_problem("cannot create a directory beside it", errno));
  temporary_ = text.data();
  // mkdtemp makes the directory its owner's only; give it the mode an
  // ordinary new directory would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary_.c_str(), 0777 & ~mask);
}

AtomicDirectory::~AtomicDirectory() { discard(); }

void AtomicDirectory::check_target() const {
  const std::string name = target_.string();
  struct stat status {};
  if (::lstat(target_.c_str(), &status) != 0) return;
  if (existing_ == Existing::refuse) throw FileError(name, "exists; not overwritten");
  if (!S_ISDIR(status.st_mode)) throw FileError(name, "exists and is not a directory; not replaced");
  // The forms that report errors rather than throw: an entry whose kind
  // cannot be told (a symbolic link in a loop, say) is not one of ours.
  std::error_code error;
  std::filesystem::directory_iterator entry(target_, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::error_code kind_error;
    if (!entry->is_regular_file(kind_error) || !owned_(entry->path().filename()))
      throw FileError(name, std::string("holds ")
                                .append(entry->path().filename().string())
                                .append(", which this output does not write; not replaced"));
  }
  if (error) throw FileError(name, "cannot read the existing directory: " + error.message());
}

void AtomicDirectory::commit() {
  // The renames and the forgetting of the temporary are one step to the
  // handler of interrupts.
  const HeldSignals held;
  if (existing_ == Existing::refuse) {
    // RENAME_NOREPLACE: a target that appeared since the start (even an
    // empty directory, which plain rename would overwrite) is not replaced.
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
      const int error = errno;
      discard();
      throw FileError(target_.string(),
                      error == EEXIST ? "exists; not overwritten" : system_problem("cannot create", error));
    }
    registered_.forget();
    temporary_.clear();
    return;
  }
  try {
    check_target();  // again: the target may have changed since the start
  } catch (...) {
    discard();
    throw;
  }
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    registered_.forget();
    temporary_.clear();
    return;
  }
  if (errno != EEXIST) {
    const int error = errno;
    discard();
    throw FileError(target_.string(), system_problem("cannot create", error));
  }
  // Swap the finished directory with the old one in one step, so the target
  // is never missing, then remove the old one under the temporary name.
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    discard();
    throw FileError(target_.string(), system_problem("cannot replace", error));
  }
  discard();
}

void AtomicDirectory::discard() noexcept {
  if (!temporary_.empty()) {
    const HeldSignals held;
    remove_tree(temporary_);
    registered_.forget();
  }
  temporary_.clear();
}

}  // namespace spme
