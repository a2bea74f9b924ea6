// The handler of SIGINT, SIGTERM and SIGHUP: it removes every registered
// temporary and ends the process. Only async-signal-safe calls from here on
// (open, getdents64, unlinkat, rmdir, write, nanosleep, _exit) and no
// allocation: the signal may have stopped the process inside malloc.

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "support/temporaries.hpp"
#include "support/temporary_slots.hpp"

namespace spme {
namespace {

using namespace temporary_slots;

// Removes what directory `name` (opened relative to `at`) holds, down to a
// few levels (the temporaries hold files, and a directory only as some
// writer's temporary): a pass may miss entries that a thread adds meanwhile,
// which the caller's next pass removes.
void remove_entries(int at, const char* name, int depth) noexcept {
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // The kernel's record: inode, offset, length, type, name.
  struct Entry {
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
  };
  alignas(8) char buffer[4096];
  for (;;) {
    const long bytes = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (bytes <= 0) break;
    for (long at_byte = 0; at_byte < bytes;) {
      const char* record = buffer + at_byte;
      at_byte += reinterpret_cast<const Entry*>(record)->length;
      const char* entry_name = record + offsetof(Entry, name);
      if (std::strcmp(entry_name, ".") == 0 || std::strcmp(entry_name, "..") == 0) continue;
      if (::unlinkat(fd, entry_name, 0) == 0 || (errno != EISDIR && errno != EPERM) || depth >= 4) continue;
      remove_entries(fd, entry_name, depth + 1);
      ::unlinkat(fd, entry_name, AT_REMOVEDIR);
    }
  }
  ::close(fd);
}

// Empties and removes a temporary directory. Threads of the interrupted
// writer may still be adding files to it: the passes go on until the
// directory is gone, or a bounded number of times.
void remove_directory(const char* path) noexcept {
  for (int pass = 0; pass < 1000; ++pass) {
    remove_entries(AT_FDCWD, path, 0);
    if (::rmdir(path) == 0 || (errno != ENOTEMPTY && errno != EEXIST)) return;
  }
}

// Claims and removes every slot in `state`; whether any was there.
bool remove_all(State state) noexcept {
  bool removed = false;
  for (Slot& slot : table) {
    int expected = state;
    if (!slot.state.compare_exchange_strong(expected, taken)) continue;
    removed = true;
    if (state == file)
      ::unlink(slot.path);
    else if (state == directory)
      remove_directory(slot.path);
    else
      ::rmdir(slot.path);  // made for an output: only if nothing landed in it
  }
  return removed;
}

void write_all(const char* text, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

const char* signal_name(int signal) noexcept {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "SIGHUP";
  }
}

extern "C" void on_interrupt(int signal) {
  // One handler ends the process; a second signal, on another thread,
  // waits for it.
  if (interrupting.exchange(true)) wait_for_the_end();
  // A stretch of HeldSignals open on another thread (a rename with its
  // forgetting) is let finish, for at most about ten seconds.
  for (int wait = 0; wait < 10000 && open_sections.load() > 0; ++wait) {
    const timespec millisecond{0, 1000000};
    ::nanosleep(&millisecond, nullptr);
  }
  // Files first, then the temporary directories, then the directories made
  // for outputs, which are removed only once empty.
  bool removed = remove_all(file);
  removed = remove_all(directory) || removed;
  removed = remove_all(made) || removed;
  // The terminal's progress line goes first, rather than run on into the
  // message.
  if (line_drawn.load()) write_all("\r\033[K", 4);
  char line[96] = "spme: interrupted (";
  std::strcat(line, signal_name(signal));
  std::strcat(line, removed ? "); the unfinished output was removed\n" : ")\n");
  write_all(line, std::strlen(line));
  ::_exit(128 + signal);
}

}  // namespace

void remove_temporaries_on_interrupt() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  ::sigemptyset(&action.sa_mask);
  // The three wait for each other on the thread that takes one.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace spme
