#include "support/atomic_files.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "support/temporaries.hpp"

namespace spme {
namespace {

// A second name for an existing target, taken before the target is
// replaced so that it can be put back; the name goes when the object does.
// Where the file system has no hard links, the original is moved to that
// name instead, and the target is missing until the commit puts the new
// file there (or the original is put back).
class KeptOriginal {
 public:
  // `target` is the file a commit renames onto, empty for a stream (which
  // has nothing to keep or to put back).
  explicit KeptOriginal(const std::filesystem::path& target) : target_(target) {
    std::error_code ignored;
    if (target.empty() || !std::filesystem::exists(std::filesystem::symlink_status(target, ignored))) return;
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
    std::string hidden = ".";
    hidden.append(target.filename().string()).append(".kept.XXXXXX");
    std::string pattern = (directory / hidden).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw FileError(target.string(), "cannot keep the original while it is replaced");
    ::close(fd);
    // link() wants a free name: the one mkstemp reserved is given up just
    // before.
    ::unlink(pattern.c_str());
    if (::link(target.c_str(), pattern.c_str()) != 0) {
      moved_ = no_hard_links(errno) && ::rename(target.c_str(), pattern.c_str()) == 0;
      if (!moved_) throw FileError(target.string(), "cannot keep the original while it is replaced");
    }
    kept_ = pattern;
  }
  ~KeptOriginal() {
    // A moved original whose replacement never came is put back.
    if (moved_ && !committed_) restore();
    if (kept_ && !stranded_) ::unlink(kept_->c_str());
  }
  KeptOriginal(const KeptOriginal&) = delete;
  KeptOriginal& operator=(const KeptOriginal&) = delete;

  // The new file is in place of the target.
  void committed() noexcept { committed_ = true; }
  // Whether the target is missing until the new file comes.
  bool moved() const noexcept { return moved_ && !committed_; }

  // Puts the target back as it was before the commit. When the original
  // cannot be put back, its second name stays (it is then the original's
  // only name) and is returned, with why, for the diagnostic.
  std::optional<std::string> restore() noexcept {
    if (kept_) {
      if (::rename(kept_->c_str(), target_.c_str()) == 0) {
        kept_.reset();
        return std::nullopt;
      }
      const int error = errno;
      stranded_ = true;
      try {
        return target_.string() + (committed_ ? " is replaced already" : " is missing") +
               ", and its earlier content could not be put back (" + std::strerror(error) + "): it is kept as " +
               kept_->string();
      } catch (...) {
        return std::nullopt;
      }
    }
    if (!target_.empty() && committed_) ::unlink(target_.c_str());
    return std::nullopt;
  }

 private:
  std::filesystem::path target_;
  std::optional<std::filesystem::path> kept_;
  bool moved_ = false;      // kept_ is the original's only name
  bool committed_ = false;  // the new file is at the target
  bool stranded_ = false;   // restore could not rename kept_ back
};

}  // namespace

void commit_files_together(std::span<AtomicFile* const> files) {
  // Every file complete beside its target before any target changes.
  for (AtomicFile* file : files) file->finish();
  // The renames are one step to the handler of interrupts, which so finds
  // either every temporary or none, and no original kept aside.
  const HeldSignals held;
  std::vector<std::unique_ptr<KeptOriginal>> originals;
  for (AtomicFile* file : files) originals.push_back(std::make_unique<KeptOriginal>(file->renamed_onto()));
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      files[i]->commit();
      originals[i]->committed();
    } catch (...) {
      // Every target back as it was: those replaced already, and those
      // whose original was moved aside for want of hard links.
      std::string stranded;
      for (std::size_t k = 0; k < files.size(); ++k) {
        if (k >= i && !originals[k]->moved()) continue;
        if (const std::optional<std::string> why = originals[k]->restore()) stranded.append("; ").append(*why);
      }
      if (stranded.empty()) throw;
      try {
        throw;
      } catch (const FileError& failure) {
        throw FileError(failure.file(), failure.problem() + stranded);
      }
    }
  }
}

void write_files_together(const std::vector<std::pair<std::filesystem::path, std::string>>& files, Existing existing) {
  std::vector<std::unique_ptr<AtomicFile>> written;
  std::vector<AtomicFile*> pointers;
  for (const auto& [target, bytes] : files) {
    written.push_back(std::make_unique<AtomicFile>(target, existing));
    written.back()->write(bytes);
    pointers.push_back(written.back().get());
  }
  commit_files_together(pointers);
}

}  // namespace spme
