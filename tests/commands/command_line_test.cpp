// The command line as a user meets it: --help and --version touch no file,
// an argument list no command claims is a usage error that touches no file,
// check and show report through their exit statuses, and usage errors name
// the problem and the usage on the error stream.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace fs = std::filesystem;
using spme::testing::copy_decks;
using spme::testing::read_file;
using spme::testing::run_in_dir;
using spme::testing::ScratchDir;
using spme::testing::write_file;

namespace {

const fs::path reference = fs::path(SPME_TEST_DATA) / "reference";

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(HelpAndVersion, PrintOnStandardOutputAndTouchNoFile) {
  for (const char* argument : {"--help", "--version"}) {
    ScratchDir dir;
    const auto result = run_in_dir(dir.path(), argument);
    EXPECT_EQ(result.status, 0) << argument;
    EXPECT_NE(result.out, "") << argument;
    EXPECT_EQ(result.err, "") << argument;
    EXPECT_TRUE(files_in(dir.path()).empty()) << argument;
  }
  ScratchDir dir;
  EXPECT_EQ(run_in_dir(dir.path(), "--version").out.rfind("spme ", 0), 0u);
  EXPECT_NE(run_in_dir(dir.path(), "--help").out.find("spme check [DIR]"), std::string::npos);
}

TEST(OtherArguments, AreUsageErrorsThatLeaveTheListingsOfTheLastRunInPlace) {
  // The decks were just broken by an edit; the listings are those of the
  // last good run. A mistyped command must not run the batch run.
  const fs::path one_orbit = reference / "one_orbit";
  struct Case {
    const char* arguments;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"chek", "spme: unknown command \"chek\"\n"},
      {"--hlep", "spme: unknown option \"--hlep\"\n"},
      {"checks", "spme: unknown command \"checks\"\n"},
      {"--help extra", "spme: --help takes no argument, not \"extra\"\n"},
      {"--version --help", "spme: --version takes no argument, not \"--help\"\n"},
      {"'' show", "spme: unknown command \"\"\n"},
      {"-", "spme: unknown option \"-\"\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir / "tamu.dat", " 1 0 0 0 0 0\n   1x0 1 1\n");
    write_file(dir / "tamur.dat", "");
    fs::copy_file(one_orbit / "povel1.dat", dir / "povel1.dat");
    fs::copy_file(one_orbit / "povel2.dat", dir / "povel2.dat");
    const auto result = run_in_dir(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
    EXPECT_TRUE(result.err.starts_with(std::string(c.problem) + "usage: spme\n       spme check [DIR]\n"))
        << c.arguments << ": " << result.err;
    EXPECT_TRUE(result.err.ends_with("       spme --help | --version\n")) << result.err;
    EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat")) << c.arguments;
    EXPECT_EQ(read_file(dir / "povel2.dat"), read_file(one_orbit / "povel2.dat")) << c.arguments;
    EXPECT_EQ(files_in(dir.path()).size(), 4u) << c.arguments;
  }
}

TEST(Check, ExitStatusSaysWhetherThereIsAnErrorWarningsOrNothing) {
  ScratchDir clean;
  copy_decks(reference / "l1_shell_decreasing", clean.path());
  const auto nothing = run_in_dir(clean.path(), "check");
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "");

  ScratchDir warned;
  copy_decks(reference / "l1_shell_increasing", warned.path());
  const auto warnings = run_in_dir(warned.path(), "check");
  EXPECT_EQ(warnings.status, 2);
  EXPECT_NE(warnings.out.find("tamu.dat:2: columns 19-20: warning: the shell"), std::string::npos) << warnings.out;

  ScratchDir empty;
  const auto errors = run_in_dir(empty.path(), "check");
  EXPECT_EQ(errors.status, 1);
  EXPECT_EQ(errors.out,
            "tamu.dat: error: cannot open for reading: No such file or directory\n"
            "tamur.dat: error: cannot open for reading: No such file or directory\n");
  EXPECT_EQ(errors.err, "");
  EXPECT_TRUE(files_in(empty.path()).empty());
}

TEST(Check, ReadsTheDecksOfTheGivenDirectoryAndWritesNothing) {
  ScratchDir dir;
  fs::create_directory(dir / "decks");
  copy_decks(reference / "l1_shell_increasing", dir / "decks");
  // An error in the pass-one deck does not hide the pass-two deck's findings.
  write_file(dir / "decks" / "tamu.dat", " 1 0 0 0 0 0\n   1x0 1 1\n   0.25000\n");
  write_file(dir / "decks" / "tamur.dat", " 2 0 0 0 0\n   1 0 1 1   1 0 1 1\n");
  const auto result = run_in_dir(dir.path(), "check decks");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "decks/tamu.dat:2: columns 5-6: error: malformed integer field \"x0\" under (7(2X,4I2))\n"
            "decks/tamur.dat:2: columns 13-20: warning: orbit 2 of set 1 repeats orbit 1 (n l jh mh = 1 0 1 1)\n");
  EXPECT_EQ(files_in(dir / "decks").size(), 2u);
}

TEST(UsageErrors, NameTheProblemAndTheUsageOnTheErrorStream) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"check --bogus", "spme: check: unknown option --bogus\nusage: spme check [DIR]\n"},
      {"check a b", "spme: check: more than one directory\nusage: spme check [DIR]\n"},
      {"show --set 5", "spme: show: --set takes a whole number from 1 to 4, not \"5\"\n"},
      {"show --op XX", "spme: show: --op takes Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ or R\n"},
      {"show --format=xml", "spme: show: --format takes table, csv or json\n"},
      {"show --svg out.svg --set 1", "spme: show: --svg needs --set and --op\n"},
      {"show --set", "spme: show: --set needs a value\n"},
      {"show --colour", "spme: show: unknown option --colour\n"},
      {"show a b", "spme: show: more than one directory\n"},
  };
  const std::string show_usage =
      "usage: spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]\n";
  for (const Case& c : cases) {
    ScratchDir dir;
    const auto result = run_in_dir(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
    const std::string expected =
        std::string(c.arguments).starts_with("show") ? std::string(c.message) + show_usage : c.message;
    EXPECT_EQ(result.err, expected) << c.arguments;
    EXPECT_TRUE(files_in(dir.path()).empty()) << c.arguments;
  }
}

TEST(Show, ReportsAnUnreadableOrMalformedListingLikeAReadError) {
  ScratchDir dir;
  copy_decks(reference / "one_orbit", dir.path());
  const auto missing = run_in_dir(dir.path(), "show");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "spme: povel1.dat: cannot open for reading: No such file or directory\n");

  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  std::string listing = read_file(dir / "povel2.dat");
  listing.replace(listing.find("R  0"), 4, "R  7");
  write_file(dir / "povel2.dat", listing);
  const auto malformed = run_in_dir(dir.path(), "show --op R");
  EXPECT_EQ(malformed.status, 1);
  EXPECT_EQ(malformed.err,
            "spme: povel2.dat:1: columns 70-72: listing R of set 1: record counter 7 where 1 (or 0 on the final "
            "record) was expected\n");
  EXPECT_EQ(malformed.out, "");
  // Only the pass asked for is read: pass one's files are fine.
  EXPECT_EQ(run_in_dir(dir.path(), "show --op Y0").status, 0);
}

}  // namespace
