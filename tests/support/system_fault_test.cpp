// Outputs when the system refuses a step no test could make it refuse
// otherwise. The test program is linked with rename() and mkdir() wrapped
// (-Wl,--wrap=...), so that they fail on demand:
// - files committed together, when the second file's rename fails and then
//   the one that puts the first file's target back: the first file's
//   original must survive under its second name, and the diagnostic must
//   say where it is;
// - the same on a file system without hard links (link() failing with
//   EPERM, as on FAT), where the originals are moved aside instead, and a
//   new file is put in place by a rename that refuses an existing target;
// - the folder made for an output, when mkdir fails for another reason than
//   a missing parent: the diagnostic gives that reason.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/atomic_file.hpp"
#include "support/atomic_files.hpp"
#include "support/file_error.hpp"
#include "support/made_directory.hpp"
#include "support/test_support.hpp"

namespace {

std::set<int> failing;  // which calls of rename() fail, from 1
int calls = 0;
int mkdir_error = 0;  // what mkdir() fails with; 0: it works
int link_error = 0;   // what link() fails with; 0: it works

}  // namespace

extern "C" int __real_link(const char* from, const char* to);
extern "C" int __wrap_link(const char* from, const char* to) {
  if (link_error != 0) {
    errno = link_error;
    return -1;
  }
  return __real_link(from, to);
}

extern "C" int __real_mkdir(const char* path, mode_t mode);
extern "C" int __wrap_mkdir(const char* path, mode_t mode) {
  if (mkdir_error != 0) {
    errno = mkdir_error;
    return -1;
  }
  return __real_mkdir(path, mode);
}

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to) {
  if (failing.count(++calls) != 0) {
    errno = EIO;
    return -1;
  }
  return __real_rename(from, to);
}

namespace spme::testing {
namespace {

// The hidden names in `dir` with what each file holds.
std::map<std::string, std::string> hidden_files(const fs::path& dir) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') found[name] = read_file(entry.path());
  }
  return found;
}

struct Case {
  const char* what;
  bool hard_links;        // false: link() fails with EPERM
  std::set<int> failing;  // the calls of rename() that fail, counted below
  std::string a, b;       // the targets afterwards
  bool original_kept;     // a.txt's original left under a hidden name
  const char* problem;    // what the diagnostic says of it
};

TEST(FilesTogether, ARenameThatFailsLeavesEveryOriginalSomewhere) {
  // With hard links the renames are: 1 a.txt onto its target, 2 b.txt, 3
  // a.txt put back. Without, the originals are moved aside first: 1 a.txt's,
  // 2 b.txt's, then 3 a.txt onto its target, 4 b.txt, then 5 a.txt's
  // original put back, 6 b.txt's.
  const Case cases[] = {
      {"every rename works", true, {}, "new a", "new b", false, ""},
      {"the first file's rename fails", true, {1}, "old a", "old b", false, ""},
      {"the second file's rename fails: the first is put back", true, {2}, "old a", "old b", false, ""},
      {"putting the first back fails too", true, {2, 3}, "new a", "old b", true, "a.txt is replaced already"},
      {"no hard links: every rename works", false, {}, "new a", "new b", false, ""},
      {"no hard links: the first file's rename fails", false, {3}, "old a", "old b", false, ""},
      {"no hard links: the second file's rename fails", false, {4}, "old a", "old b", false, ""},
      {"no hard links: putting the first back fails too",
       false,
       {4, 5},
       "new a",
       "old b",
       true,
       "a.txt is replaced already"},
      {"no hard links: moving the second original aside fails", false, {2}, "old a", "old b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    link_error = c.hard_links ? 0 : EPERM;
    write_file(dir / "a.txt", "old a");
    write_file(dir / "b.txt", "old b");
    failing = c.failing;
    calls = 0;
    std::string problem;
    try {
      write_files_together({{dir / "a.txt", "new a"}, {dir / "b.txt", "new b"}}, Existing::replace);
    } catch (const FileError& error) {
      problem = error.what();
    }
    failing.clear();
    link_error = 0;
    EXPECT_EQ(problem.empty(), c.failing.empty()) << problem;
    EXPECT_EQ(read_file(dir / "a.txt"), c.a);
    EXPECT_EQ(read_file(dir / "b.txt"), c.b);
    const auto hidden = hidden_files(dir.path());
    if (!c.original_kept) {
      EXPECT_TRUE(hidden.empty()) << hidden.begin()->first;
      continue;
    }
    // The only copy of a.txt's original, and the one line that says so.
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden.begin()->second, "old a");
    EXPECT_NE(problem.find("b.txt: cannot replace"), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_NE(problem.find("kept as " + (dir / hidden.begin()->first).string()), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

// Without hard links a new file is still put in place, and one that
// appeared at its target meanwhile is still not overwritten.
TEST(AtomicFile, ANewFileWithoutHardLinks) {
  ScratchDir dir;
  link_error = EPERM;
  write_file_atomically(dir / "new.txt", "new", Existing::refuse);
  AtomicFile late(dir / "late.txt", Existing::refuse);
  late.write("mine");
  write_file(dir / "late.txt", "theirs");
  std::string problem;
  try {
    late.commit();
  } catch (const FileError& error) {
    problem = error.what();
  }
  link_error = 0;
  EXPECT_EQ(read_file(dir / "new.txt"), "new");
  EXPECT_EQ(problem, (dir / "late.txt").string() + ": exists; not overwritten");
  EXPECT_EQ(read_file(dir / "late.txt"), "theirs");
  EXPECT_TRUE(hidden_files(dir.path()).empty());
}

TEST(MadeDirectory, AFolderThatCannotBeMadeSaysWhy) {
  ScratchDir dir;
  mkdir_error = EROFS;
  std::string problem;
  try {
    const MadeDirectory made(dir / "new", "new/out.csv");
  } catch (const FileError& error) {
    problem = error.what();
  }
  mkdir_error = 0;
  EXPECT_EQ(problem, "new/out.csv: cannot make the directory " + (dir / "new").string() + ": Read-only file system");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace spme::testing
