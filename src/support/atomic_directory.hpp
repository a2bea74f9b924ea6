#pragma once
// An output directory that appears whole or not at all: its files are
// written into a hidden temporary directory beside the target (one file
// system, so the final rename is atomic) which commit() renames onto the
// target. A directory given up, by an error or an exception, is removed
// with everything in it, and the target is left as it was.

#include <filesystem>
#include <functional>

#include "support/atomic_file.hpp"
#include "support/made_directory.hpp"
#include "support/temporaries.hpp"

namespace spme {

class AtomicDirectory {
 public:
  // Whether a name found in an existing target is one this kind of output
  // writes: Existing::replace replaces only a directory holding nothing else,
  // so that no file of the user's is lost with it.
  using Owned = std::function<bool(const std::filesystem::path& name)>;

  // Creates the temporary directory; throws FileError when the target's
  // directory cannot take it, when the target exists and `existing` is
  // refuse, or when it cannot be replaced.
  AtomicDirectory(std::filesystem::path target, Existing existing, Owned owned);
  ~AtomicDirectory();
  AtomicDirectory(const AtomicDirectory&) = delete;
  AtomicDirectory& operator=(const AtomicDirectory&) = delete;

  // Where the files go until commit().
  const std::filesystem::path& temporary_path() const noexcept { return temporary_; }
  const std::filesystem::path& target() const noexcept { return target_; }

  // Renames the temporary directory onto the target (exchanging it with an
  // existing one under Existing::replace, which is then removed). Throws
  // FileError; the temporary directory is then removed.
  void commit();

 private:
  void check_target() const;
  void discard() noexcept;

  std::filesystem::path target_;
  MadeDirectory directory_;  // first, so that it goes last: after the temporary
  std::filesystem::path temporary_;
  RegisteredTemporary registered_;  // the temporary, for the handler of interrupts
  Existing existing_;
  Owned owned_;
};

}  // namespace spme
