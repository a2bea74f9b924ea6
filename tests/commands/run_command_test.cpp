// `spme run DIR...`: the batch run in each directory as if started there,
// one after the other or side by side with the same listings and the same
// messages, a failure in one directory named with it and not stopping the
// others.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

TEST(RunDirs, RunsEveryDirectoryAndNamesTheOneThatFailed) {
  const std::string broken_deck = " 1 0 0 0 0 0\n   1x0 1 1\n   0.25000\n";
  for (const char* jobs : {"", "--jobs 3 ", "-j 2 "}) {
    SCOPED_TRACE(jobs);
    ScratchDir dir;
    for (const char* name : {"x", "y", "z"}) fs::create_directory(dir / name);
    copy_decks(reference_runs / "eight_orbits", dir / "x");
    copy_decks(reference_runs / "one_orbit", dir / "y");
    write_file(dir / "y" / "tamu.dat", broken_deck);
    copy_decks(reference_runs / "max", dir / "z");
    const auto result = run_in_dir(dir.path(), std::string("run ") + jobs + "x y z");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "spme: y/tamu.dat:2: columns 5-6: malformed integer field \"x0\" under (7(2X,4I2))\n"
              "spme: run: 1 of 3 runs failed: y\n");
    for (const char* listing : {"povel1.dat", "povel2.dat"}) {
      EXPECT_EQ(read_file(dir / "x" / listing), read_file(reference_runs / "eight_orbits" / listing));
      EXPECT_EQ(read_file(dir / "z" / listing), read_file(reference_runs / "max" / listing));
    }
    // As the run started in y would: the deck fails after its listing was opened.
    EXPECT_FALSE(fs::exists(dir / "y" / "povel2.dat"));
  }
}

TEST(RunDirs, WithoutDirectoryRunsInTheCurrentOneAndSaysWhatTheRunSays) {
  ScratchDir dir;
  copy_decks(reference_runs / "one_orbit", dir.path());
  const auto result = run_in_dir(dir.path(), "run");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(reference_runs / "one_orbit" / "povel1.dat"));
  EXPECT_EQ(read_file(dir / "povel2.dat"), read_file(reference_runs / "one_orbit" / "povel2.dat"));

  ScratchDir empty;
  const auto missing = run_in_dir(empty.path(), "run");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "spme: tamu.dat: cannot open for reading: No such file or directory\n");
}

TEST(RunDirs, EveryLineOfARunsErrorStreamNamesItsDirectory) {
  // Pass two of this run writes the message of the Gamma function on the
  // error stream; the run itself completes.
  ScratchDir dir;
  fs::create_directories(dir / "runs" / "np");
  copy_decks(reference_runs / "nonphysical_1", dir / "runs" / "np");
  const auto alone = run_in_dir(dir / "runs" / "np");
  ASSERT_EQ(alone.status, 0);
  ASSERT_NE(alone.err, "");
  const auto result = run_in_dir(dir.path(), "run runs/np");
  EXPECT_EQ(result.status, 0);
  std::istringstream lines(alone.err);
  std::string expected;
  for (std::string line; std::getline(lines, line);) expected += "runs/np: " + line + "\n";
  EXPECT_EQ(result.err, expected);
}

TEST(RunDirs, ADirectoryThatCannotBeEnteredIsAFailureOfItsOwn) {
  ScratchDir dir;
  fs::create_directory(dir / "ok");
  copy_decks(reference_runs / "one_orbit", dir / "ok");
  write_file(dir / "file", "not a directory\n");
  const auto result = run_in_dir(dir.path(), "run --jobs 2 missing ok file ok");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "spme: missing: cannot open the directory: No such file or directory\n"
            "spme: file: cannot open the directory: Not a directory\n"
            "spme: run: 2 of 4 runs failed: missing file\n");
  EXPECT_EQ(read_file(dir / "ok" / "povel1.dat"), read_file(reference_runs / "one_orbit" / "povel1.dat"));
}

TEST(RunDirs, UsageErrorsRunNothing) {
  for (const char* arguments : {"run --jobs 0 .", "run --jobs", "run --bogus .", "run ''"}) {
    ScratchDir dir;
    copy_decks(reference_runs / "one_orbit", dir.path());
    const auto result = run_in_dir(dir.path(), arguments);
    EXPECT_EQ(result.status, 1) << arguments;
    EXPECT_TRUE(result.err.starts_with("spme: run: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("\nusage: spme run [--jobs N] [DIR...]\n")) << result.err;
    EXPECT_FALSE(fs::exists(dir / "povel1.dat")) << arguments;
  }
}

}  // namespace
}  // namespace spme::testing
