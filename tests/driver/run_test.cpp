// The run as a user meets it: files in the working directory, exit status,
// one-line diagnostics, and listing files holding exactly this run's records.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_in_dir.hpp"

namespace fs = std::filesystem;
using spme::testing::copy_decks;
using spme::testing::read_file;
using spme::testing::run_in_dir;
using spme::testing::ScratchDir;
using spme::testing::write_file;

namespace {

const fs::path one_orbit = fs::path(SPME_TEST_DATA) / "reference" / "one_orbit";
// The largest reference run: its listings pass the write buffer many times.
const fs::path max_sets = fs::path(SPME_TEST_DATA) / "reference" / "max";

TEST(Run, CompleteRunExitsZeroAndWritesNothingToTheTerminal) {
  ScratchDir dir;
  copy_decks(one_orbit, dir.path());
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat"));
  EXPECT_EQ(read_file(dir / "povel2.dat"), read_file(one_orbit / "povel2.dat"));
}

TEST(Run, MissingPassOneDeckIsNeitherCreatedNorFollowedByItsListing) {
  ScratchDir dir;
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: tamu.dat: cannot open for reading: No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir / "tamu.dat"));
  EXPECT_FALSE(fs::exists(dir / "povel1.dat"));
  EXPECT_FALSE(fs::exists(dir / "tamur.dat"));
  EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
}

TEST(Run, MissingPassTwoDeckKeepsTheCompletePassOneListing) {
  ScratchDir dir;
  fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
  write_file(dir / "povel2.dat", "an earlier run's listing\n");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: tamur.dat: cannot open for reading: No such file or directory\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat"));
  EXPECT_EQ(read_file(dir / "povel2.dat"), "an earlier run's listing\n");
}

TEST(Run, DeckThatIsADirectoryIsRefused) {
  ScratchDir dir;
  fs::create_directory(dir / "tamu.dat");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: tamu.dat: cannot open for reading: Is a directory\n");
  EXPECT_FALSE(fs::exists(dir / "povel1.dat"));
}

TEST(Run, LongOldListingsAreCutToThisRunsRecords) {
  ScratchDir dir;
  copy_decks(one_orbit, dir.path());
  std::string old;
  for (int i = 0; i < 5000; ++i) old += "an earlier run's record, much longer than this run's file\n";
  write_file(dir / "povel1.dat", old);
  write_file(dir / "povel2.dat", old);
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat"));
  EXPECT_EQ(read_file(dir / "povel2.dat"), read_file(one_orbit / "povel2.dat"));
}

TEST(Run, ListingWithoutRecordsIsEmptiedNotLeftStale) {
  const fs::path empty_sets = fs::path(SPME_TEST_DATA) / "reference" / "empty_sets";
  ScratchDir dir;
  copy_decks(empty_sets, dir.path());
  write_file(dir / "povel2.dat", " 1 1 0.150000D+01 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0\n");
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "povel2.dat"), "");
}

TEST(Run, TwoRunsOnUnchangedDecksGiveIdenticalListings) {
  const fs::path decks = fs::path(SPME_TEST_DATA) / "reference" / "sd_shell_phase";
  ScratchDir dir;
  copy_decks(decks, dir.path());
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  const std::string first1 = read_file(dir / "povel1.dat");
  const std::string first2 = read_file(dir / "povel2.dat");
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "povel1.dat"), first1);
  EXPECT_EQ(read_file(dir / "povel2.dat"), first2);
}

TEST(Run, ListingOnAFullDiskFailsTheRunWithOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // A short listing fails when it is closed; the long one of the maximal
  // deck fails while the pass writes, and is still reported once.
  for (const fs::path& decks : {one_orbit, max_sets}) {
    SCOPED_TRACE(decks.filename().string());
    ScratchDir dir;
    copy_decks(decks, dir.path());
    fs::create_symlink("/dev/full", dir / "povel1.dat");
    const auto result = run_in_dir(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "spme: povel1.dat: cannot write: No space left on device\n");
    EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
  }
}

TEST(Run, DiskFillingUpInThePassIsReportedOnceAndKeepsWhatWasWritten) {
  // The file system takes 100 blocks of 512 bytes and refuses the rest
  // (ulimit -f; the program itself ignores the signal of the limit). The listing
  // holds every byte the file system took, and the failure is one line.
  ScratchDir dir;
  copy_decks(max_sets, dir.path());
  const auto result =
      run_in_dir(dir.path(), "-c \"ulimit -f 100; exec '" + std::string(SPME_EXECUTABLE) + "'\"", "/bin/sh");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: povel1.dat: cannot write: File too large\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(max_sets / "povel1.dat").substr(0, 100 * 512));
  EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
}

TEST(Run, FullDiskInPassTwoKeepsTheCompletePassOneListing) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ScratchDir dir;
  copy_decks(max_sets, dir.path());
  fs::create_symlink("/dev/full", dir / "povel2.dat");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: povel2.dat: cannot write: No space left on device\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(max_sets / "povel1.dat"));
}

TEST(Run, ListingThatCannotBeCreatedFailsBeforeThePass) {
  // A listing path that leads nowhere: a link into a missing folder, and a
  // link to itself. Neither can be opened, by any user.
  struct Case {
    const char* link_target;
    const char* reason;
  };
  for (const Case& c : {Case{"missing/povel1.dat", "No such file or directory"},
                        Case{"povel1.dat", "Too many levels of symbolic links"}}) {
    SCOPED_TRACE(c.link_target);
    ScratchDir dir;
    copy_decks(one_orbit, dir.path());
    fs::create_symlink(c.link_target, dir / "povel1.dat");
    const auto result = run_in_dir(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("spme: povel1.dat: cannot open for writing: ") + c.reason + "\n");
    EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
  }
}

TEST(Run, ReadOnlyListingFailsTheRun) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  ScratchDir dir;
  copy_decks(one_orbit, dir.path());
  write_file(dir / "povel2.dat", "an earlier run's listing\n");
  fs::permissions(dir / "povel2.dat", fs::perms::owner_read);
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: povel2.dat: cannot open for writing: Permission denied\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat"));
  EXPECT_EQ(read_file(dir / "povel2.dat"), "an earlier run's listing\n");
}

TEST(Run, PassTwoDeckThatIsADirectoryKeepsTheCompletePassOneListing) {
  ScratchDir dir;
  fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
  fs::create_directory(dir / "tamur.dat");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: tamur.dat: cannot open for reading: Is a directory\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat"));
  EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
}

TEST(Run, ListingPathThatIsADirectoryFailsTheRun) {
  ScratchDir dir;
  copy_decks(one_orbit, dir.path());
  fs::create_directory(dir / "povel2.dat");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: povel2.dat: cannot open for writing: Is a directory\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat"));
}

TEST(Run, PassOneListingPathThatIsADirectoryStopsBeforePassOne) {
  ScratchDir dir;
  copy_decks(one_orbit, dir.path());
  fs::create_directory(dir / "povel1.dat");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: povel1.dat: cannot open for writing: Is a directory\n");
  EXPECT_TRUE(fs::is_empty(dir / "povel1.dat"));
  EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
}

TEST(Run, DeckEndingEarlyKeepsTheRecordsWrittenBeforeIt) {
  ScratchDir dir;
  // One orbit whose orbit-value record is missing: the echo, the listings
  // and the projection table are written before the pass needs it.
  write_file(dir / "tamu.dat", " 1 0 0 0 0 0\n   1 0 1 1\n");
  fs::copy_file(one_orbit / "tamur.dat", dir / "tamur.dat");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: tamu.dat:3: end of file while a record was needed under (7F10.5)\n");
  const std::string complete = read_file(one_orbit / "povel1.dat");
  const std::string before_values = complete.substr(0, complete.find("  0.25000000\n"));
  EXPECT_EQ(read_file(dir / "povel1.dat"), before_values);
  EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
}

TEST(Run, MalformedFieldNamesItsColumnsTextAndFormat) {
  ScratchDir dir;
  write_file(dir / "tamu.dat", " 1 0 0 0 0 0\n   1x0 1 1\n   0.25000\n");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: tamu.dat:2: columns 5-6: malformed integer field \"x0\" under (7(2X,4I2))\n");
  EXPECT_EQ(read_file(dir / "povel1.dat"), "");
}

TEST(Run, MessageOfGammaDuringPassTwoGoesToTheErrorStream) {
  ScratchDir dir;
  fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
  // n = 0 is no oscillator state: its normalisation asks Gamma of 0 and 1/2.
  write_file(dir / "tamur.dat", " 1 0 0 0 0\n   0 0 1 1\n");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 0);
  const std::string zero = " ARGUMENT IS NOT PROPER.  X =    0.00000\n\n\n";
  const std::string half = " ARGUMENT IS NOT PROPER.  X =    0.50000\n\n\n";
  EXPECT_EQ(result.err, zero + half + zero + half);
  // The element is not defined and shows as such.
  EXPECT_EQ(read_file(dir / "povel2.dat"),
            " 1 1          NaN 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0\n");
}

// Pass two takes an element again for the next column of the same n and l,
// but not one whose computation writes messages: each call writes them.
TEST(Run, EveryPairOfPassTwoWritesItsMessagesOfGamma) {
  ScratchDir dir;
  fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
  write_file(dir / "tamur.dat", " 2 0 0 0 0\n   0 0 1 1   0 0 1 1\n");
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.status, 0);
  const std::string zero = " ARGUMENT IS NOT PROPER.  X =    0.00000\n\n\n";
  const std::string half = " ARGUMENT IS NOT PROPER.  X =    0.50000\n\n\n";
  const std::string one_pair = zero + half + zero + half;
  EXPECT_EQ(result.err, one_pair + one_pair + one_pair);  // (1,1), (2,1), (2,2)
}

}  // namespace
