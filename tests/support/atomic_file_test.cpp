// Output files that appear whole or not at all: the target changes only at
// commit, a refused target is never overwritten, and nothing is left behind
// when a write fails or the file is given up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/atomic_file.hpp"
#include "support/run_in_dir.hpp"

namespace {

namespace fs = std::filesystem;
using spme::AtomicFile;
using spme::Existing;
using spme::FileError;
using spme::testing::read_file;
using spme::testing::ScratchDir;
using spme::testing::write_file;

std::size_t entries(const fs::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
  return count;
}

TEST(AtomicFile, TheTargetChangesOnlyAtCommit) {
  ScratchDir dir;
  const fs::path target = dir / "out.csv";
  write_file(target, "old\n");
  {
    AtomicFile file(target, Existing::replace);
    file.write("new\n");
    EXPECT_EQ(read_file(target), "old\n");
    EXPECT_EQ(file.temporary_path().parent_path(), target.parent_path());
    file.commit();
  }
  EXPECT_EQ(read_file(target), "new\n");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, AFileGivenUpLeavesNothing) {
  ScratchDir dir;
  {
    AtomicFile file(dir / "out.csv", Existing::refuse);
    file.write(std::string(3u << 20, 'x'));  // past the buffer: bytes reach the disk
  }
  EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(AtomicFile, RefusesAnExistingTargetAtTheStartAndAtCommit) {
  ScratchDir dir;
  const fs::path target = dir / "tamu.dat";
  write_file(target, "kept\n");
  EXPECT_THROW(AtomicFile(target, Existing::refuse), FileError);

  const fs::path later = dir / "tamur.dat";
  AtomicFile file(later, Existing::refuse);
  file.write("new\n");
  write_file(later, "appeared meanwhile\n");
  try {
    file.commit();
    ADD_FAILURE() << "overwrote a file that appeared meanwhile";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), later.string());
    EXPECT_EQ(error.problem(), "exists; not overwritten");
  }
  EXPECT_EQ(read_file(target), "kept\n");
  EXPECT_EQ(read_file(later), "appeared meanwhile\n");
  EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(AtomicFile, ReportsTargetsThatCannotBeWritten) {
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  EXPECT_THROW(AtomicFile(dir / "sub", Existing::replace), FileError);           // a directory
  EXPECT_THROW(AtomicFile(dir / "missing" / "x", Existing::replace), FileError);  // no such folder
  if (::geteuid() != 0) {  // root writes anywhere
    fs::permissions(dir / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(AtomicFile(dir / "sub" / "x", Existing::replace), FileError);
    fs::permissions(dir / "sub", fs::perms::owner_all);
  }
}

}  // namespace
