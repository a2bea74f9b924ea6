#pragma once
// The one wording of output that could not be written, a file's or
// standard output's, whichever command wrote it: "cannot write: " and the
// system's reason ("No space left on device", "Broken pipe").

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace spme {

// "cannot write: " and strerror(error); for an error of 0 (a stream that
// failed without the system saying why), "cannot write: the stream failed".
std::string cannot_write(int error);

// A stream buffer that hands every byte on to another and keeps the
// system's error of the first write the other refused. A stream that fails
// sets errno only at that write: by the time the command checks the stream
// at its end, errno says something else or nothing.
class ErrorKeepingBuffer : public std::streambuf {
 public:
  explicit ErrorKeepingBuffer(std::streambuf* inner) : inner_(inner) {}
  // The errno of the first refused write, 0 while none was refused or
  // when it set none.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void keep(int error) {
    if (error_ == 0) error_ = error;
  }
  std::streambuf* inner_;
  int error_ = 0;
};

// Flushes `out` and says whether it failed, now or at any write before:
// nothing when every byte went through, else the system's error, kept by
// an ErrorKeepingBuffer under `out` or else errno of the flush (0 when
// none is known).
std::optional<int> stream_failure(std::ostream& out);

}  // namespace spme
