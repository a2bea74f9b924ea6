#pragma once
// The unit table: the small integers through which every read and write
// names its open file. A unit is backed by a file or, for tests, fuzzing and
// benchmarks, by memory; the passes cannot tell the difference.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace spme {

// One input unit: hands out records (lines) one after the other.
class InputUnit {
 public:
  // Opens `path` for reading only; throws RecordError naming the file and
  // the system's reason when that is not possible. Nothing is created.
  static std::unique_ptr<InputUnit> open_file(const std::string& path);
  // Reads records from `data`, which must outlive the unit.
  static std::unique_ptr<InputUnit> from_memory(std::string name, std::string_view data);

  InputUnit(const InputUnit&) = delete;
  InputUnit& operator=(const InputUnit&) = delete;
  ~InputUnit();

  // Takes the next record without its line terminator (LF or CR LF);
  // false at end of file. Only the first `kept_columns` columns of a record
  // are kept: no format reaches further.
  bool next_record(std::string& record);

  const std::string& name() const noexcept { return name_; }
  // Number of the record last taken (0 before the first).
  long record_number() const noexcept { return records_; }

  static constexpr std::size_t kept_columns = 1024;

 private:
  InputUnit(std::string name, int fd, std::string_view data);
  bool refill();

  std::string name_;
  int fd_ = -1;                     // -1: memory-backed
  std::unique_ptr<char[]> buffer_;  // file-backed: read_chunk bytes, read but not yet used
  std::string_view window_;         // bytes not yet consumed
  bool at_end_ = false;
  long records_ = 0;
};

// One output unit: receives whole records and keeps them in order.
class OutputUnit {
 public:
  // Opens `path` for writing, created when missing and emptied when it
  // exists, so it holds exactly the records of this run.
  static std::unique_ptr<OutputUnit> open_file(const std::string& path);
  // Appends records to `sink`, which must outlive the unit.
  static std::unique_ptr<OutputUnit> to_memory(std::string name, std::string& sink);
  // The error stream, for writes to a unit that is not open.
  static std::unique_ptr<OutputUnit> to_error_stream();

  OutputUnit(const OutputUnit&) = delete;
  OutputUnit& operator=(const OutputUnit&) = delete;
  ~OutputUnit();

  // Appends `record` and a line feed. Throws RecordError when the file
  // refuses the bytes.
  void write_record(std::string_view record);
  // Hands every buffered byte to the file and closes it; throws RecordError
  // when that fails. Idempotent.
  void close();

  const std::string& name() const noexcept { return name_; }
  long record_number() const noexcept { return records_; }

 private:
  OutputUnit(std::string name, int fd, std::string* sink, bool owns_fd);
  void flush();

  static constexpr std::size_t flush_threshold = 1 << 16;

  std::string name_;
  int fd_ = -1;
  std::string* sink_ = nullptr;  // memory-backed when set
  bool owns_fd_ = false;
  bool may_raise_sigpipe_ = true;  // the file is a pipe or a socket
  std::string buffer_;
  long records_ = 0;
};

// The units 1, 2 and 3 of a run. Opening a unit that is open closes it first.
class UnitTable {
 public:
  static constexpr int unit_count = 3;

  void open_input(int unit, std::unique_ptr<InputUnit> input);
  void open_output(int unit, std::unique_ptr<OutputUnit> output);
  // Closes the unit (flushing an output unit); throws RecordError when the
  // final bytes cannot be written. Closing a closed unit does nothing.
  void close(int unit);
  // Closes every open unit, keeping what can be kept; returns the first
  // failure's message or an empty string.
  std::string close_all() noexcept;

  // The input unit `unit`; throws std::logic_error when it is not open for
  // reading (a program error).
  InputUnit& input(int unit);
  // The output unit `unit`, or the error stream when it is not open.
  OutputUnit& output(int unit);

 private:
  struct Slot {
    std::unique_ptr<InputUnit> input;
    std::unique_ptr<OutputUnit> output;
  };
  Slot& slot(int unit);

  std::array<Slot, unit_count + 1> slots_{};
  std::unique_ptr<OutputUnit> error_stream_;
};

// The run's unit table: the one piece of state shared by the passes.
UnitTable& units();

}  // namespace spme
