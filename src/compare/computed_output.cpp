/*
 * Decides what kind an operand of diff is, from whether it is a directory and from its first 16
 * bytes, and hands each computed output to the reader of its kind. It also holds two helpers the
 * readers share: reading a whole file and parsing an integer field. A file that cannot be opened
 * for the kind test yields no bytes and so counts as a listing, which leaves its reader to report
 * the cause.
 */
#include "compare/computed_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"

namespace spme {
namespace {

// The first bytes of every HDF5 file whose superblock stands at its start,
// as the HDF5 output writes it.
constexpr std::string_view hdf5_signature = "\x89HDF\r\n\x1a\n";

// The first `size` bytes of the file at `path`; empty when it cannot be
// read (its reader then says why).
std::string first_bytes(const std::string& path, std::size_t size) {
  // Empty when the file cannot be opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes(size, '\0');
  const ssize_t got = ::read(fd, bytes.data(), size);
  ::close(fd);
  // A single read call; an error or a short read just leaves fewer bytes. Sixteen bytes cover the
  // longest prefix tested, the 13 bytes of "set,operator,".
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

}  // namespace

OperandKind operand_kind(const std::string& path) {
  std::error_code ignored;
  // Errors are ignored, so a path that cannot be inspected counts as not a directory.
  if (std::filesystem::is_directory(path, ignored))
    return std::filesystem::exists(std::filesystem::path(path) / "basis.csv", ignored) ? OperandKind::mtx
                                                                                       : OperandKind::run_directory;
  const std::string start = first_bytes(path, 16);
  if (start.starts_with(hdf5_signature)) return OperandKind::hdf5;
  if (start.starts_with("set,operator,")) return OperandKind::csv;
  if (start.starts_with("{")) return OperandKind::json;
  return OperandKind::listing;
}

ComputedOutput read_computed_output(const std::string& path, OperandKind kind) {
  switch (kind) {
    case OperandKind::csv:
      return read_csv_output(path);
    case OperandKind::mtx:
      return read_matrix_market_output(path);
    case OperandKind::hdf5:
      return read_hdf5_output(path);
    // Run directories, listings and JSON files end up here.
    default:
      throw OutputError(path, 0, "not an output of spme compute that diff reads (csv, mtx or hdf5)");
  }
}

std::string read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OutputError(path, 0, std::string("cannot open for reading: ") + std::strerror(errno));
  std::string bytes;
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) break;
    // A read interrupted by a signal is tried again. errno is saved before close, since close may
    // overwrite it.
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    throw OutputError(path, 0, std::string("cannot read: ") + std::strerror(error));
  }
  ::close(fd);
  return bytes;
}

std::optional<int> integer_from_text(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, numbers out of range for int and trailing characters: "", "12a" and " 7"
  // all give nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace spme
