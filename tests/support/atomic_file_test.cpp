// Output files that appear whole or not at all: the target changes only at
// commit, a refused target is never overwritten, and nothing is left behind
// when a write fails or the file is given up.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/atomic_directory.hpp"
#include "support/atomic_file.hpp"
#include "support/atomic_files.hpp"
#include "support/test_support.hpp"

namespace spme::testing {
namespace {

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
    file.commit();
  }
  EXPECT_EQ(read_file(target), "new\n");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, PiecesOfEverySizeArriveInOrder) {
  // Small pieces are gathered, large ones written behind them in one call
  // up to a 64 KiB boundary of the file, their rest kept for the next: the
  // sizes straddle both limits, a large piece may reach no boundary (the
  // first) or end on one (the third, after two that fill 64 KiB), and
  // every piece is told apart.
  ScratchDir dir;
  const fs::path target = dir / "out.csv";
  std::string expected;
  {
    AtomicFile file(target, Existing::refuse);
    for (const std::size_t size :
         {40000u, 25536u, 65536u, 1u, 100u, 32767u, 32768u, 5u, 200000u, 262143u, 1u, 70000u, 3u << 20, 7u}) {
      std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      piece.back() = '\n';
      file.write(piece);
      expected += piece;
    }
    file.commit();
  }
  EXPECT_EQ(read_file(target), expected);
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
  EXPECT_FILE_ERROR(file.commit(), later.string(), "exists; not overwritten")
      << "overwrote a file that appeared meanwhile";
  EXPECT_EQ(read_file(target), "kept\n");
  EXPECT_EQ(read_file(later), "appeared meanwhile\n");
  EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(AtomicFile, ReportsTargetsThatCannotBeWritten) {
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  EXPECT_THROW(AtomicFile(dir / "sub", Existing::replace), FileError);                       // a directory
  EXPECT_THROW(AtomicFile(dir / "missing" / "deeper" / "x", Existing::replace), FileError);  // two levels missing
  if (::geteuid() != 0) {                                                                    // root writes anywhere
    fs::permissions(dir / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(AtomicFile(dir / "sub" / "x", Existing::replace), FileError);
    fs::permissions(dir / "sub", fs::perms::owner_all);
  }
}

TEST(AtomicFile, ALinkStandsForTheFileItLeadsTo) {
  ScratchDir dir;
  fs::create_directory(dir / "data");
  write_file(dir / "data" / "out.csv", "old\n");
  fs::create_symlink("data/out.csv", dir / "link.csv");
  fs::create_symlink("data/new.csv", dir / "dangling.csv");
  spme::write_file_atomically(dir / "link.csv", "new\n", Existing::replace);
  spme::write_file_atomically(dir / "dangling.csv", "fresh\n", Existing::replace);
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read_file(dir / "data" / "out.csv"), "new\n");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.csv"));
  EXPECT_EQ(read_file(dir / "data" / "new.csv"), "fresh\n");
}

TEST(AtomicFile, StreamsAreWrittenNotReplaced) {
  // A device is written as it is: /dev/full refuses the bytes and stays a
  // device (renaming a plain file onto it would have "succeeded").
  ASSERT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_FILE_ERROR(spme::write_file_atomically("/dev/full", "x", Existing::replace), anything(),
                    "cannot write: No space left on device")
      << "a write to /dev/full succeeded";
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  // A named pipe passes the bytes to its reader and stays a pipe.
  ScratchDir dir;
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(pipe); });
  spme::write_file_atomically(pipe, "through the pipe\n", Existing::replace);
  reader.join();
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// An output into a folder that is missing, while its parent exists, makes
// the folder; the folder goes again unless an output lands in it, also when
// several outputs share it and the one that made it goes first.
TEST(MadeDirectory, OneMissingLevelIsMadeAndRemovedUnlessAnOutputLandsInIt) {
  struct Case {
    const char* name;
    void (*write)(const fs::path& folder);
    bool kept;  // the folder, with what was written in it
  };
  const Case cases[] = {
      {"file committed", [](const fs::path& folder) { write_file_atomically(folder / "x", "x\n", Existing::refuse); },
       true},
      {"file given up",
       [](const fs::path& folder) {
         AtomicFile file(folder / "x", Existing::refuse);
         file.write("x\n");
       },
       false},
      {"directory committed",
       [](const fs::path& folder) {
         AtomicDirectory output(folder / "out", Existing::refuse, [](const fs::path&) { return true; });
         write_file_atomically(output.temporary_path() / "a.mtx", "a\n", Existing::refuse);
         output.commit();
       },
       true},
      {"directory given up",
       [](const fs::path& folder) {
         AtomicDirectory output(folder / "out", Existing::refuse, [](const fs::path&) { return true; });
         write_file_atomically(output.temporary_path() / "a.mtx", "a\n", Existing::refuse);
       },
       false},
      {"pair committed",
       [](const fs::path& folder) {
         write_files_together({{folder / "tamu.dat", "1\n"}, {folder / "tamur.dat", "2\n"}}, Existing::refuse);
       },
       true},
      {"pair given up, the maker first",
       [](const fs::path& folder) {
         auto first = std::make_unique<AtomicFile>(folder / "tamu.dat", Existing::refuse);
         AtomicFile second(folder / "tamur.dat", Existing::refuse);
         first.reset();
         EXPECT_TRUE(fs::is_directory(folder)) << "removed while an output still used it";
       },
       false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const fs::path folder = dir / "new";
    c.write(folder);
    EXPECT_EQ(fs::exists(folder), c.kept) << c.name;
    EXPECT_EQ(entries(dir.path()), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(MadeDirectory, MoreThanOneMissingLevelIsNamedAndNothingMade) {
  ScratchDir dir;
  const fs::path target = dir / "a" / "b" / "x.csv";
  EXPECT_FILE_ERROR(AtomicFile(target, Existing::refuse), target.string(),
                    "the directory " + (dir / "a").string() + " does not exist");
  EXPECT_FILE_ERROR(AtomicDirectory(dir / "a" / "b" / "out", Existing::refuse, [](const fs::path&) { return true; }),
                    (dir / "a" / "b" / "out").string(), "the directory " + (dir / "a").string() + " does not exist");
  EXPECT_EQ(entries(dir.path()), 0u);
}

}  // namespace
}  // namespace spme::testing
