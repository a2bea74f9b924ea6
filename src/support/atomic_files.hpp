#pragma once
// Several output files that belong together (the two decks of a run) and
// appear all or not at all: each is written whole beside its target, and
// only then are they renamed onto their targets one after the other. When a
// later rename fails, the targets already renamed are put back as they were
// (the earlier file restored, or a new one removed).

#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/atomic_file.hpp"

namespace spme {

// Commits files already written through AtomicFile, all or none: every one
// is finished (its bytes written and the file closed) before any target
// changes. Throws FileError naming the target that failed.
void commit_files_together(std::span<AtomicFile* const> files);

// Writes every (target, bytes) pair, all or none. Throws FileError naming
// the target that failed.
void write_files_together(const std::vector<std::pair<std::filesystem::path, std::string>>& files, Existing existing);

}  // namespace spme
