#include "support/made_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "support/file_error.hpp"
#include "support/temporaries.hpp"
#include "support/temporary_slots.hpp"

namespace spme {
namespace {

using namespace temporary_slots;

// Guards the users of made directories against two threads creating outputs
// in one at once (the handler reads no count).
constinit std::atomic_flag made_lock = ATOMIC_FLAG_INIT;

class MadeLock {
 public:
  MadeLock() noexcept {
    while (made_lock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~MadeLock() { made_lock.clear(std::memory_order_release); }
  MadeLock(const MadeLock&) = delete;
  MadeLock& operator=(const MadeLock&) = delete;
};

// The slot of a directory this process made and still keeps, one user more;
// -1 when it made none there.
int shared_slot(const char* path) noexcept {
  for (std::size_t i = 0; i < slot_count; ++i) {
    if (table[i].state.load(std::memory_order_acquire) != made || std::strcmp(table[i].path, path) != 0) continue;
    ++table[i].users;
    return static_cast<int>(i);
  }
  return -1;
}

// Whether `path` is a temporary directory of this process: the files of an
// output written into one name no folders, and a missing one there is an
// error of the writer, not a folder to make.
bool temporary_directory(const std::filesystem::path& path) {
  for (const Slot& slot : table)
    if (slot.state.load(std::memory_order_acquire) == directory &&
        std::filesystem::path(slot.path).lexically_normal() == path)
      return true;
  return false;
}

}  // namespace

MadeDirectory::MadeDirectory(const std::filesystem::path& directory, const std::string& target) {
  if (directory.empty()) return;
  const std::filesystem::path path = directory.lexically_normal();
  const HeldSignals held;
  const MadeLock lock;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    slot_ = shared_slot(path.c_str());
    return;
  }
  if (errno != ENOENT || temporary_directory(path.parent_path())) return;
  if (::mkdir(path.c_str(), 0777) != 0) {
    const int error = errno;
    if (error == ENOENT) {
      const std::filesystem::path parent = path.parent_path();
      throw FileError(target, "the directory " + (parent.empty() ? path : parent).string() + " does not exist");
    }
    // Made meanwhile by another: it is there to write into.
    if (error == EEXIST) return;
    throw FileError(target, "cannot make the directory " + path.string() + ": " + std::strerror(error));
  }
  slot_ = take(path.c_str(), made);
}

MadeDirectory& MadeDirectory::operator=(MadeDirectory&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void MadeDirectory::release() noexcept {
  if (slot_ < 0) return;
  const HeldSignals held;
  const MadeLock lock;
  Slot& slot = table[slot_];
  if (--slot.users == 0) {
    ::rmdir(slot.path);  // fails, as it should, once an output is in it
    give_back(slot_);
  }
  slot_ = -1;
}

}  // namespace spme
