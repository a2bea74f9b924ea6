#pragma once
// An output file that appears whole or not at all. It is written under a
// temporary name in the target's own directory (so the final rename stays
// within one file system and is atomic) and renamed onto the target only by
// commit(); a file given up, by an error or an exception, is removed and
// the target is left as it was. A target that is a symbolic link stands for
// the file it leads to; a stream (a device, a pipe, a socket, a descriptor
// named as a file) is written directly (output_target below).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/file_error.hpp"
#include "support/made_directory.hpp"
#include "support/temporaries.hpp"

namespace spme {

enum class Existing {
  refuse,   // an existing target is an error, checked at the start and at commit
            // (a stream is written, not refused: it holds nothing to keep)
  replace,  // an existing target is replaced by commit()
};

class AtomicFile {
 public:
  // Creates the temporary file beside `target`; throws FileError when the
  // target's directory cannot take it, or when the target exists and
  // `existing` is refuse.
  AtomicFile(std::filesystem::path target, Existing existing);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends bytes; they are written through a buffer. Throws FileError
  // (naming the target) when the file system refuses them.
  void write(std::string_view bytes);

  const std::filesystem::path& target() const noexcept { return target_; }
  // The file commit() renames onto (the target with its links followed);
  // empty for a stream, which is written directly.
  const std::filesystem::path& renamed_onto() const noexcept { return renamed_onto_; }

  // For a library that writes the file by its own name (HDF5): writes what
  // is buffered, closes the descriptor and returns the temporary file's
  // path, onto which the library then writes; commit() renames what it
  // wrote. Empty for a stream, which stays open for write().
  std::filesystem::path hand_over();

  // Writes what is buffered and closes the file, so that every byte is
  // known to be written before anything is renamed. Throws FileError; the
  // temporary file is then removed.
  void finish();

  // finish(), then renames the file onto the target. Throws FileError; the
  // temporary file is then removed.
  void commit();

 private:
  void flush();
  // Writes `first` then `second` to the file, in one call when it can.
  void write_through(std::string_view first, std::string_view second);
  void discard() noexcept;

  std::filesystem::path target_;
  MadeDirectory directory_;             // first, so that it goes last: after the temporary
  std::filesystem::path temporary_;     // empty when the target is a stream
  RegisteredTemporary registered_;      // the temporary, for the handler of interrupts
  std::filesystem::path renamed_onto_;  // the target, its links followed
  Existing existing_;
  int fd_ = -1;
  std::uint64_t written_ = 0;  // the bytes handed to the kernel
  std::string buffer_;
  bool committed_ = false;
};

// Writes `bytes` to `target` through an AtomicFile.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes, Existing existing);

// Where an output named `target` goes. A symbolic link stands for the file
// it leads to (a link into a missing file, for where the file would be). A
// stream is written where it stands, never replaced: a device, a pipe or a
// socket, or one of this process's descriptors named as a file
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, as a shell's process
// substitution gives), which is written through the descriptor itself.
struct OutputTarget {
  std::filesystem::path file;     // the target with its links followed; empty for a descriptor
  std::optional<int> descriptor;  // this process's descriptor that the target names
  bool stream = false;
};
// Throws FileError for a loop of links, or a link that cannot be read.
OutputTarget output_target(const std::filesystem::path& target);

// Whether `file` exists and is neither a regular file nor a directory: a
// pipe, a device or a socket, whose bytes can be read or written only once.
bool names_stream(const std::filesystem::path& file) noexcept;

// Whether link() failed with `error` because the file system has no hard
// links (FAT, exFAT, some network shares): a rename then stands in for it.
bool no_hard_links(int error) noexcept;

}  // namespace spme
