#include "support/atomic_files.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "support/temporaries.hpp"

namespace spme {
namespace {

// A second name for an existing target, taken before the target is
// replaced so that it can be put back; the name goes when the object does.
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
    if (::link(target.c_str(), pattern.c_str()) != 0)
      throw FileError(target.string(), "cannot keep the original while it is replaced");
    kept_ = pattern;
  }
  ~KeptOriginal() {
    if (kept_) ::unlink(kept_->c_str());
  }
  KeptOriginal(const KeptOriginal&) = delete;
  KeptOriginal& operator=(const KeptOriginal&) = delete;

  // Puts the target back as it was before the commit.
  void restore() noexcept {
    if (kept_) {
      if (::rename(kept_->c_str(), target_.c_str()) == 0) kept_.reset();
    } else if (!target_.empty()) {
      ::unlink(target_.c_str());
    }
  }

 private:
  std::filesystem::path target_;
  std::optional<std::filesystem::path> kept_;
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
    } catch (const FileError&) {
      for (std::size_t done = 0; done < i; ++done) originals[done]->restore();
      throw;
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
