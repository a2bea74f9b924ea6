// The run as a user meets it: files in the working directory, exit status,
// one-line diagnostics, and listing files holding exactly this run's records.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

const fs::path one_orbit = reference_runs / "one_orbit";
// The largest reference run: its listings pass the write buffer many times.
const fs::path max_sets = reference_runs / "max";
const fs::path empty_sets = reference_runs / "empty_sets";

// What one file of the run's directory is when the run has ended.
struct FileAfter {
  enum class Is { absent, empty_directory, holding };
  std::string name;
  Is is = Is::holding;
  std::function<std::string()> bytes;  // what it holds, read when the case runs
};

FileAfter absent(std::string name) { return {std::move(name), FileAfter::Is::absent, {}}; }
FileAfter empty_directory(std::string name) { return {std::move(name), FileAfter::Is::empty_directory, {}}; }
FileAfter holding(std::string name, std::string bytes) {
  return {std::move(name), FileAfter::Is::holding, [bytes] { return bytes; }};
}
// The file `name` as the reference run in `folder` has it.
FileAfter as_in(const fs::path& folder, const std::string& name) {
  return {name, FileAfter::Is::holding, [=] { return read_file(folder / name); }};
}
// The first `count` bytes of that file.
FileAfter first_bytes_as_in(const fs::path& folder, const std::string& name, std::size_t count) {
  return {name, FileAfter::Is::holding, [=] { return read_file(folder / name).substr(0, count); }};
}
// That file up to the first `text` in it.
FileAfter as_in_before(const fs::path& folder, const std::string& name, const std::string& text) {
  return {name, FileAfter::Is::holding, [=] {
            const std::string complete = read_file(folder / name);
            return complete.substr(0, complete.find(text));
          }};
}

// The decks of `folder` in the run's directory.
std::function<void(const fs::path&)> decks_of(const fs::path& folder) {
  return [folder](const fs::path& dir) { copy_decks(folder, dir); };
}

enum class Needs { nothing, dev_full, ordinary_user };

// The two lines a message of Gamma takes, for its argument 0 and 1/2: a
// pass-two element of an orbit with n = 0 writes both twice.
const std::string gamma_of_zero = " ARGUMENT IS NOT PROPER.  X =    0.00000\n\n\n";
const std::string gamma_of_half = " ARGUMENT IS NOT PROPER.  X =    0.50000\n\n\n";
const std::string gamma_of_one_pair = gamma_of_zero + gamma_of_half + gamma_of_zero + gamma_of_half;

// One run: the directory it starts in, how it ends, and what each file
// named holds then. Nothing is ever written to standard output.
struct RunCase {
  std::string name;
  Needs needs = Needs::nothing;
  std::function<void(const fs::path& dir)> arrange;
  std::string arguments;  // of spme, or of `executable`
  std::string executable = SPME_EXECUTABLE;
  int status = 0;
  std::string err;  // the whole error stream
  std::vector<FileAfter> after;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

std::vector<RunCase> run_cases() {
  return {
      {.name = "CompleteRunExitsZeroAndWritesNothingToTheTerminal",
       .arrange = decks_of(one_orbit),
       .status = 0,
       .err = "",
       .after = {as_in(one_orbit, "povel1.dat"), as_in(one_orbit, "povel2.dat")}},
      {.name = "MissingPassOneDeckIsNeitherCreatedNorFollowedByItsListing",
       .arrange = [](const fs::path&) {},
       .status = 1,
       .err = "spme: tamu.dat: cannot open for reading: No such file or directory\n",
       .after = {absent("tamu.dat"), absent("povel1.dat"), absent("tamur.dat"), absent("povel2.dat")}},
      {.name = "MissingPassTwoDeckKeepsTheCompletePassOneListing",
       .arrange =
           [](const fs::path& dir) {
             fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
             write_file(dir / "povel2.dat", "an earlier run's listing\n");
           },
       .status = 1,
       .err = "spme: tamur.dat: cannot open for reading: No such file or directory\n",
       .after = {as_in(one_orbit, "povel1.dat"), holding("povel2.dat", "an earlier run's listing\n")}},
      {.name = "DeckThatIsADirectoryIsRefused",
       .arrange = [](const fs::path& dir) { fs::create_directory(dir / "tamu.dat"); },
       .status = 1,
       .err = "spme: tamu.dat: cannot open for reading: Is a directory\n",
       .after = {absent("povel1.dat")}},
      {.name = "LongOldListingsAreCutToThisRunsRecords",
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             std::string old;
             for (int i = 0; i < 5000; ++i) old += "an earlier run's record, much longer than this run's file\n";
             write_file(dir / "povel1.dat", old);
             write_file(dir / "povel2.dat", old);
           },
       .status = 0,
       .err = "",
       .after = {as_in(one_orbit, "povel1.dat"), as_in(one_orbit, "povel2.dat")}},
      {.name = "ListingWithoutRecordsIsEmptiedNotLeftStale",
       .arrange =
           [](const fs::path& dir) {
             copy_decks(empty_sets, dir);
             write_file(dir / "povel2.dat",
                        " 1 1 0.150000D+01 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0\n");
           },
       .status = 0,
       .err = "",
       .after = {holding("povel2.dat", "")}},
      // A short listing fails when it is closed; the long one of the maximal
      // deck fails while the pass writes, and is still reported once.
      {.name = "ListingOnAFullDiskFailsTheRunWithOneLineWhenItIsClosed",
       .needs = Needs::dev_full,
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             fs::create_symlink("/dev/full", dir / "povel1.dat");
           },
       .status = 1,
       .err = "spme: povel1.dat: cannot write: No space left on device\n",
       .after = {absent("povel2.dat")}},
      {.name = "ListingOnAFullDiskFailsTheRunWithOneLineWhileThePassWrites",
       .needs = Needs::dev_full,
       .arrange =
           [](const fs::path& dir) {
             copy_decks(max_sets, dir);
             fs::create_symlink("/dev/full", dir / "povel1.dat");
           },
       .status = 1,
       .err = "spme: povel1.dat: cannot write: No space left on device\n",
       .after = {absent("povel2.dat")}},
      // The file system takes 100 blocks of 512 bytes and refuses the rest
      // (ulimit -f; the program itself ignores the signal of the limit). The
      // listing holds every byte the file system took, and the failure is one
      // line.
      {.name = "DiskFillingUpInThePassIsReportedOnceAndKeepsWhatWasWritten",
       .arrange = decks_of(max_sets),
       .arguments = "-c \"ulimit -f 100; exec '" SPME_EXECUTABLE "'\"",
       .executable = "/bin/sh",
       .status = 1,
       .err = "spme: povel1.dat: cannot write: File too large\n",
       .after = {first_bytes_as_in(max_sets, "povel1.dat", 100 * 512), absent("povel2.dat")}},
      {.name = "FullDiskInPassTwoKeepsTheCompletePassOneListing",
       .needs = Needs::dev_full,
       .arrange =
           [](const fs::path& dir) {
             copy_decks(max_sets, dir);
             fs::create_symlink("/dev/full", dir / "povel2.dat");
           },
       .status = 1,
       .err = "spme: povel2.dat: cannot write: No space left on device\n",
       .after = {as_in(max_sets, "povel1.dat")}},
      // A listing path that leads nowhere: a link into a missing folder, and
      // a link to itself. Neither can be opened, by any user.
      {.name = "ListingThatCannotBeCreatedFailsBeforeThePassLinkedIntoAMissingFolder",
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             fs::create_symlink("missing/povel1.dat", dir / "povel1.dat");
           },
       .status = 1,
       .err = "spme: povel1.dat: cannot open for writing: No such file or directory\n",
       .after = {absent("povel2.dat")}},
      {.name = "ListingThatCannotBeCreatedFailsBeforeThePassLinkedToItself",
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             fs::create_symlink("povel1.dat", dir / "povel1.dat");
           },
       .status = 1,
       .err = "spme: povel1.dat: cannot open for writing: Too many levels of symbolic links\n",
       .after = {absent("povel2.dat")}},
      {.name = "ReadOnlyListingFailsTheRun",
       .needs = Needs::ordinary_user,
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             write_file(dir / "povel2.dat", "an earlier run's listing\n");
             fs::permissions(dir / "povel2.dat", fs::perms::owner_read);
           },
       .status = 1,
       .err = "spme: povel2.dat: cannot open for writing: Permission denied\n",
       .after = {as_in(one_orbit, "povel1.dat"), holding("povel2.dat", "an earlier run's listing\n")}},
      {.name = "PassTwoDeckThatIsADirectoryKeepsTheCompletePassOneListing",
       .arrange =
           [](const fs::path& dir) {
             fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
             fs::create_directory(dir / "tamur.dat");
           },
       .status = 1,
       .err = "spme: tamur.dat: cannot open for reading: Is a directory\n",
       .after = {as_in(one_orbit, "povel1.dat"), absent("povel2.dat")}},
      {.name = "ListingPathThatIsADirectoryFailsTheRun",
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             fs::create_directory(dir / "povel2.dat");
           },
       .status = 1,
       .err = "spme: povel2.dat: cannot open for writing: Is a directory\n",
       .after = {as_in(one_orbit, "povel1.dat")}},
      {.name = "PassOneListingPathThatIsADirectoryStopsBeforePassOne",
       .arrange =
           [](const fs::path& dir) {
             copy_decks(one_orbit, dir);
             fs::create_directory(dir / "povel1.dat");
           },
       .status = 1,
       .err = "spme: povel1.dat: cannot open for writing: Is a directory\n",
       .after = {empty_directory("povel1.dat"), absent("povel2.dat")}},
      // One orbit whose orbit-value record is missing: the echo, the listings
      // and the projection table are written before the pass needs it.
      {.name = "DeckEndingEarlyKeepsTheRecordsWrittenBeforeIt",
       .arrange =
           [](const fs::path& dir) {
             write_file(dir / "tamu.dat", " 1 0 0 0 0 0\n   1 0 1 1\n");
             fs::copy_file(one_orbit / "tamur.dat", dir / "tamur.dat");
           },
       .status = 1,
       .err = "spme: tamu.dat:3: end of file while a record was needed under (7F10.5)\n",
       .after = {as_in_before(one_orbit, "povel1.dat", "  0.25000000\n"), absent("povel2.dat")}},
      {.name = "MalformedFieldNamesItsColumnsTextAndFormat",
       .arrange = [](const fs::path& dir) { write_file(dir / "tamu.dat", " 1 0 0 0 0 0\n   1x0 1 1\n   0.25000\n"); },
       .status = 1,
       .err = "spme: tamu.dat:2: columns 5-6: malformed integer field \"x0\" under (7(2X,4I2))\n",
       .after = {holding("povel1.dat", "")}},
      // n = 0 is no oscillator state: its normalisation asks Gamma of 0 and
      // 1/2. The element is not defined and shows as such.
      {.name = "MessageOfGammaDuringPassTwoGoesToTheErrorStream",
       .arrange =
           [](const fs::path& dir) {
             fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
             write_file(dir / "tamur.dat", " 1 0 0 0 0\n   0 0 1 1\n");
           },
       .status = 0,
       .err = gamma_of_one_pair,
       .after = {holding("povel2.dat", " 1 1          NaN 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0\n")}},
      // Pass two takes an element again for the next column of the same n and
      // l, but not one whose computation writes messages: each call writes
      // them, for (1,1), (2,1) and (2,2).
      {.name = "EveryPairOfPassTwoWritesItsMessagesOfGamma",
       .arrange =
           [](const fs::path& dir) {
             fs::copy_file(one_orbit / "tamu.dat", dir / "tamu.dat");
             write_file(dir / "tamur.dat", " 2 0 0 0 0\n   0 0 1 1   0 0 1 1\n");
           },
       .status = 0,
       .err = gamma_of_one_pair + gamma_of_one_pair + gamma_of_one_pair},
  };
}

class Run : public ::testing::TestWithParam<RunCase> {};

TEST_P(Run, EndsWithTheStatusTheDiagnosticAndTheFilesOfItsCase) {
  const RunCase& c = GetParam();
  if (c.needs == Needs::dev_full && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  if (c.needs == Needs::ordinary_user && ::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  ScratchDir dir;
  c.arrange(dir.path());
  const auto result = run_in_dir(dir.path(), c.arguments, c.executable);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.err);
  for (const FileAfter& file : c.after) {
    SCOPED_TRACE(file.name);
    switch (file.is) {
      case FileAfter::Is::absent:
        EXPECT_FALSE(fs::exists(dir / file.name));
        break;
      case FileAfter::Is::empty_directory:
        EXPECT_TRUE(fs::is_directory(dir / file.name));
        EXPECT_TRUE(fs::is_empty(dir / file.name));
        break;
      case FileAfter::Is::holding:
        EXPECT_EQ(read_file(dir / file.name), file.bytes());
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Run, ::testing::ValuesIn(run_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Run, TwoRunsOnUnchangedDecksGiveIdenticalListings) {
  const fs::path decks = reference_runs / "sd_shell_phase";
  ScratchDir dir;
  copy_decks(decks, dir.path());
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  const std::string first1 = read_file(dir / "povel1.dat");
  const std::string first2 = read_file(dir / "povel2.dat");
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "povel1.dat"), first1);
  EXPECT_EQ(read_file(dir / "povel2.dat"), first2);
}

}  // namespace
}  // namespace spme::testing
