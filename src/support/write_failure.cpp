/*
 * Words write failures and keeps the system error behind them. ErrorKeepingBuffer stands between a
 * stream and its real buffer: it clears errno before each call it passes on and records the errno
 * of the first write the inner buffer refuses. stream_failure flushes the stream, and if it failed
 * gives the kept error, else the errno of that flush.
 */
#include "support/write_failure.hpp"

#include <cerrno>
#include <cstring>

namespace spme {

std::string cannot_write(int error) {
  return std::string("cannot write: ") + (error != 0 ? std::strerror(error) : "the stream failed");
}

ErrorKeepingBuffer::int_type ErrorKeepingBuffer::overflow(int_type c) {
  // eof is not a byte to write: success is reported without passing anything on.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // Cleared so that an inner buffer that fails without setting errno keeps 0, not an earlier
  // error.
  errno = 0;
  const int_type put = inner_->sputc(traits_type::to_char_type(c));
  if (traits_type::eq_int_type(put, traits_type::eof())) keep(errno);
  return put;
}

std::streamsize ErrorKeepingBuffer::xsputn(const char* bytes, std::streamsize count) {
  errno = 0;
  const std::streamsize put = inner_->sputn(bytes, count);
  if (put < count) keep(errno);
  return put;
}

int ErrorKeepingBuffer::sync() {
  errno = 0;
  const int done = inner_->pubsync();
  if (done != 0) keep(errno);
  return done;
}

std::optional<int> stream_failure(std::ostream& out) {
  errno = 0;
  out.flush();
  if (out) return std::nullopt;
  const int error = errno;
  if (const auto* kept = dynamic_cast<const ErrorKeepingBuffer*>(out.rdbuf()); kept && kept->error() != 0)
    return kept->error();
  return error;
}

}  // namespace spme
