#pragma once
// write(2) for the output units. A file whose reader has gone away (a pipe
// or FIFO that nobody reads any more) must make the write fail with EPIPE,
// so that a listing reports it and the error stream ignores it; by default
// the kernel would end the whole run with SIGPIPE instead.

#include <sys/types.h>

#include <cstddef>

namespace spme {

// As ::write(fd, data, size), with SIGPIPE neither delivered nor left
// pending; errno is that of the write.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size);

}  // namespace spme
