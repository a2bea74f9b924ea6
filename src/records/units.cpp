#include "records/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "records/record_error.hpp"
#include "records/write_without_sigpipe.hpp"
#include "support/write_failure.hpp"

namespace spme {
namespace {

constexpr std::size_t read_chunk = 1 << 16;

std::string reason(int error) { return std::strerror(error); }

RecordError file_error(const std::string& name, long record, const std::string& problem) {
  return RecordError(name, record, {}, "", problem);
}

}  // namespace

// ---------------------------------------------------------------- input

InputUnit::InputUnit(std::string name, int fd, std::string_view data)
    : name_(std::move(name)), fd_(fd), window_(data), at_end_(fd < 0) {}

InputUnit::~InputUnit() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<InputUnit> InputUnit::open_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw file_error(path, 0, "cannot open for reading: " + reason(errno));
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    throw file_error(path, 0, "cannot open for reading: " + reason(EISDIR));
  }
  return std::unique_ptr<InputUnit>(new InputUnit(path, fd, {}));
}

std::unique_ptr<InputUnit> InputUnit::from_memory(std::string name, std::string_view data) {
  return std::unique_ptr<InputUnit>(new InputUnit(std::move(name), -1, data));
}

bool InputUnit::refill() {
  if (at_end_) return false;
  // Not cleared first: a deck of a few kilobytes then touches only the
  // pages that read() fills.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(read_chunk);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.get(), read_chunk);
    if (got > 0) {
      window_ = std::string_view(buffer_.get(), static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    if (errno != EINTR) throw file_error(name_, records_ + 1, "cannot read: " + reason(errno));
  }
}

bool InputUnit::next_record(std::string& record) {
  record.clear();
  std::size_t length = 0;  // of the whole line, kept or not
  bool seen_anything = false;
  for (;;) {
    if (window_.empty() && !refill()) break;
    seen_anything = true;
    const std::size_t newline = window_.find('\n');
    const std::string_view piece = window_.substr(0, newline);
    if (record.size() < kept_columns) record.append(piece.substr(0, kept_columns - record.size()));
    length += piece.size();
    if (newline != std::string_view::npos) {
      window_.remove_prefix(newline + 1);
      break;
    }
    window_ = {};
  }
  if (!seen_anything) return false;
  // CR LF ends a record like LF alone.
  if (length == record.size() && !record.empty() && record.back() == '\r') record.pop_back();
  ++records_;
  return true;
}

// ---------------------------------------------------------------- output

OutputUnit::OutputUnit(std::string name, int fd, std::string* sink, bool owns_fd)
    : name_(std::move(name)), fd_(fd), sink_(sink), owns_fd_(owns_fd) {
  // Room for a full buffer and the record that fills it, taken once: grown
  // record by record, the buffer passed through a chain of ever larger
  // copies, each on fresh pages.
  if (sink_ == nullptr && owns_fd_) buffer_.reserve(flush_threshold + 4096);
  // Only a pipe or a socket can raise SIGPIPE. Keeping the signal away
  // costs three system calls per write, a tenth of a whole run's on a
  // plain file, so it is done only where it is needed.
  if (fd_ >= 0) {
    struct stat status {};
    may_raise_sigpipe_ = ::fstat(fd_, &status) != 0 || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
  }
}

OutputUnit::~OutputUnit() {
  if (fd_ >= 0) {
    try {
      flush();
    } catch (const RecordError&) {
      // Reported by close() when the run closes its units; a destructor
      // only releases the descriptor.
    }
    if (owns_fd_) ::close(fd_);
  }
}

std::unique_ptr<OutputUnit> OutputUnit::open_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw file_error(path, 0, "cannot open for writing: " + reason(errno));
  return std::unique_ptr<OutputUnit>(new OutputUnit(path, fd, nullptr, true));
}

std::unique_ptr<OutputUnit> OutputUnit::to_memory(std::string name, std::string& sink) {
  return std::unique_ptr<OutputUnit>(new OutputUnit(std::move(name), -1, &sink, false));
}

std::unique_ptr<OutputUnit> OutputUnit::to_error_stream() {
  return std::unique_ptr<OutputUnit>(new OutputUnit("error stream", STDERR_FILENO, nullptr, false));
}

void OutputUnit::write_record(std::string_view record) {
  std::string& target = sink_ != nullptr ? *sink_ : buffer_;
  target.append(record);
  target.push_back('\n');
  ++records_;
  if (sink_ != nullptr) return;
  if (!owns_fd_) {
    // The error stream is not ours to fail the run on: write and go on.
    try {
      flush();
    } catch (const RecordError&) {
      buffer_.clear();
    }
    return;
  }
  if (buffer_.size() >= flush_threshold) flush();
}

void OutputUnit::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const char* const bytes = buffer_.data() + done;
    const std::size_t count = buffer_.size() - done;
    const ssize_t put = may_raise_sigpipe_ ? write_without_sigpipe(fd_, bytes, count) : ::write(fd_, bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // What the file refused now is not offered again when the unit is
      // closed: the run stops on this failure, and it is reported once.
      buffer_.clear();
      throw file_error(name_, 0, cannot_write(error));
    }
    done += static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

void OutputUnit::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const RecordError&) {
    if (owns_fd_) ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = std::exchange(fd_, -1);
  if (owns_fd_ && ::close(fd) != 0) throw file_error(name_, 0, "cannot close: " + reason(errno));
}

// ---------------------------------------------------------------- table

UnitTable::Slot& UnitTable::slot(int unit) {
  if (unit < 1 || unit > unit_count) throw std::logic_error("no unit " + std::to_string(unit));
  return slots_[static_cast<std::size_t>(unit)];
}

void UnitTable::open_input(int unit, std::unique_ptr<InputUnit> input) {
  close(unit);
  slot(unit).input = std::move(input);
}

void UnitTable::open_output(int unit, std::unique_ptr<OutputUnit> output) {
  close(unit);
  slot(unit).output = std::move(output);
}

void UnitTable::close(int unit) {
  Slot& s = slot(unit);
  s.input.reset();
  if (s.output) {
    std::unique_ptr<OutputUnit> output = std::move(s.output);
    output->close();
  }
}

std::string UnitTable::close_all() noexcept {
  std::string first_failure;
  for (int unit = 1; unit <= unit_count; ++unit) {
    try {
      close(unit);
    } catch (const std::exception& failure) {
      if (first_failure.empty()) first_failure = failure.what();
    }
  }
  return first_failure;
}

InputUnit& UnitTable::input(int unit) {
  Slot& s = slot(unit);
  if (!s.input) throw std::logic_error("unit " + std::to_string(unit) + " is not open for reading");
  return *s.input;
}

OutputUnit& UnitTable::output(int unit) {
  Slot& s = slot(unit);
  if (s.output) return *s.output;
  if (!error_stream_) error_stream_ = OutputUnit::to_error_stream();
  return *error_stream_;
}

UnitTable& units() {
  static UnitTable table;
  return table;
}

}  // namespace spme
