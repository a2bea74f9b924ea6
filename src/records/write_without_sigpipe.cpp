#include "records/write_without_sigpipe.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace spme {

ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  // Block SIGPIPE for this thread around the write. If the write raises
  // one, take it back before the old mask returns, unless one was already
  // pending for someone else.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

  const ssize_t put = ::write(fd, data, size);
  const int error = errno;
  if (put < 0 && error == EPIPE && !already_pending) {
    const timespec no_wait{};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return put;
}

}  // namespace spme
