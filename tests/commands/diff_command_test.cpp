// `spme diff` as a user meets it: two run directories (or two listing files)
// that agree, differ in one printed digit, in the sign of a zero only, in an
// element, a listing or the size of a set, or cannot be read; the exit
// status says which, as diff's does.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// Copies the four files that make up a run into `to`, creating it and any missing parents first.
// fs::copy_file throws if a file is missing in `from` or already exists in `to`, so the target
// must be fresh or emptied first.
void copy_run(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const char* name : {"tamu.dat", "tamur.dat", "povel1.dat", "povel2.dat"}) fs::copy_file(from / name, to / name);
}

// Appended to the expected stderr of every argument error. Those cases compare stderr exactly, so
// this must match spme's usage line byte for byte, newline included.
const std::string diff_usage = "usage: spme diff A B [--rel X | --digits K]\n";

// Each case starts from two identical copies of the eight_orbits run, a and b, lets `prepare` edit
// either one, then runs diff inside the scratch directory. Exit status 0 means no difference
// beyond what is tolerated, 1 means a difference, and 2 means diff could not compare.
TEST(Diff, ComparesElementByElementAndSaysByItsStatusWhetherTheRunsDiffer) {
  struct Case {
    const char* name;
    // Runs after both copies are made and before diff, so it may edit, remove or replace files in
    // either directory.
    std::function<void(const fs::path& a, const fs::path& b)> prepare;  // a and b hold eight_orbits
    const char* arguments;
    int status;
    // Each line is searched for with its newline appended. It must end a line of stdout but may
    // appear anywhere in it and in any order.
    std::vector<std::string> out_lines;  // lines that must be printed
    // Compared to the whole of stderr, so an empty string requires that nothing at all is written
    // there.
    std::string err;
  };
  // Every case reads the same reference run, but only the copies in the scratch directory are ever
  // changed.
  const fs::path eight = reference_runs / "eight_orbits";
  const std::vector<Case> cases = {
      {"identical",
       [](const fs::path&, const fs::path&) {},
       "a b",
       0,
       {"povel1.dat Y0: 16 compared, 16 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 only "
        "in A, 0 only in B",
        "povel2.dat R: 36 compared, 36 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 only "
        "in A, 0 only in B"},
       ""},
      {"one digit",
       [](const fs::path&, const fs::path& b) { edit(b / "povel1.dat", " 6 6 0.504627E+00", " 6 6 0.504628E+00"); },
       "a b",
       1,
       {"povel1.dat: set 1 Y0 (6,6): 0.504627 vs 0.504628",
        "povel1.dat Y0: 16 compared, 15 equal, 0 same value in other bytes, 1 within the last digit, 0 more, 0 only "
        "in A, 0 only in B"},
       ""},
      {"one digit, tolerated",
       [](const fs::path&, const fs::path& b) { edit(b / "povel1.dat", " 6 6 0.504627E+00", " 6 6 0.504628E+00"); },
       "a b --digits 1",
       0,
       {"povel1.dat Y0: 16 compared, 15 equal, 0 same value in other bytes, 1 within the last digit, 0 more, 0 only "
        "in A, 0 only in B, 1 tolerated"},
       ""},
      {"one digit, relative tolerance too small",
       [](const fs::path&, const fs::path& b) { edit(b / "povel1.dat", " 6 6 0.504627E+00", " 6 6 0.504628E+00"); },
       "a b --rel 1e-7",
       1,
       {"povel1.dat: set 1 Y0 (6,6): 0.504627 vs 0.504628"},
       ""},
      {"an infinity against a number is not within a relative tolerance",
       [](const fs::path& a, const fs::path& b) {
         // The same field width is kept, so only the value of element (6,6) differs between A and
         // B.
         edit(a / "povel1.dat", " 6 6 0.504627E+00", " 6 6     Infinity");
         // 1 is within 1% of nothing infinite, so `--rel 0.01` still reports the pair and the
         // status stays 1.
         edit(b / "povel1.dat", " 6 6 0.504627E+00", " 6 6 0.100000E+01");
       },
       "a b --rel 0.01",
       1,
       {"povel1.dat: set 1 Y0 (6,6): Infinity vs 1"},
       ""},
      {"sign of zero",
       [](const fs::path& a, const fs::path& b) {
         // A gets a plain zero and B (next line) a negative zero in the same columns. The values
         // compare equal, so the status is 0, but the pair is counted as "same value in other
         // bytes" rather than "equal".
         edit(a / "povel1.dat", " 6 6 0.504627E+00", " 6 6 0.000000E+00");
         edit(b / "povel1.dat", " 6 6 0.504627E+00", " 6 6-0.000000E+00");
       },
       "a b",
       0,
       {"povel1.dat: set 1 Y0 (6,6): \" 0.000000E+00\" vs \"-0.000000E+00\": same value, other bytes",
        "povel1.dat Y0: 16 compared, 15 equal, 1 same value in other bytes, 0 within the last digit, 0 more, 0 only "
        "in A, 0 only in B"},
       ""},
      {"missing element",
       [](const fs::path&, const fs::path& b) {
         // B's record for (8,8) is overwritten with zero indices and a zero value. The expected
         // output counts 15 compared and 1 only in A, so this record is no longer read as element
         // (8,8).
         edit(b / "povel1.dat", " 8 8 0.441548E+00Y0 0", " 0 0 0.000000E+00Y0 0");
       },
       "a b",
       1,
       {"povel1.dat: set 1 Y0 (8,8): 0.441548 only in A",
        "povel1.dat Y0: 15 compared, 15 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 1 only "
        "in A, 0 only in B"},
       ""},
      {"the same, as two listing files",
       [](const fs::path&, const fs::path& b) { edit(b / "povel1.dat", " 6 6 0.504627E+00", " 6 6 0.504628E+00"); },
       "a/povel1.dat b/povel1.dat",
       1,
       {"povel1.dat: set 1 Y0 (6,6): 0.504627 vs 0.504628"},
       ""},
      {"different set sizes",
       [](const fs::path&, const fs::path& b) {
         // B is emptied first, because copy_run would otherwise throw on the four files already
         // copied into it.
         fs::remove_all(b);
         // With one orbit in B against eight in A, set 1 differs in size in both decks. Set 2,
         // which A lacks, appears only in B, and the listings differ by elements on one side only.
         copy_run(reference_runs / "one_orbit", b);
       },
       "a b",
       1,
       {"tamu.dat: set 1: 8 orbits vs 1", "tamu.dat: set 2: 0 orbits vs 1", "tamur.dat: set 1: 8 orbits vs 1",
        "povel1.dat: set 1 Y0 (8,8): 0.441548 only in A", "povel1.dat: set 2 Y0 (1,1): -0.567705 only in B"},
       ""},
      {"malformed listing",
       [](const fs::path&, const fs::path& b) { edit(b / "povel2.dat", "R  1\n", "R  7\n"); },
       "a b",
       2,
       {},
       "spme: b/povel2.dat:1: columns 70-72: listing R of set 1: record counter 7 where 1 (or 0 on the final "
       "record) was expected\n"},
      {"missing listing",
       [](const fs::path&, const fs::path& b) { fs::remove(b / "povel2.dat"); },
       "a b",
       2,
       {},
       "spme: b/povel2.dat: cannot open for reading: No such file or directory\n"},
      {"listings of two passes",
       [](const fs::path&, const fs::path&) {},
       "a/povel1.dat b/povel2.dat",
       2,
       {},
       "spme: diff: a/povel1.dat is a listing of pass one, b/povel2.dat one of pass two\n"},
      {"one operand",
       [](const fs::path&, const fs::path&) {},
       "a",
       2,
       {},
       "spme: diff: needs two directories or two listing files\n" + diff_usage},
      {"two tolerances",
       [](const fs::path&, const fs::path&) {},
       "a b --rel 1e-6 --digits 1",
       2,
       {},
       "spme: diff: give --rel or --digits, not both\n" + diff_usage},
  };
  // The cases share nothing: each gets its own scratch directory, and SCOPED_TRACE names the case
  // in any failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    copy_run(eight, dir / "a");
    copy_run(eight, dir / "b");
    c.prepare(dir / "a", dir / "b");
    // The operands are relative paths, so diff must run with the scratch directory as its working
    // directory. That is also why the messages read "b/povel2.dat".
    const auto result = run_in_dir(dir.path(), std::string("diff ") + c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    for (const std::string& line : c.out_lines)
      EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\nin\n" << result.out;
    // A status of 2 means nothing was compared, and such a case must print no partial report on
    // stdout.
    if (c.status == 2) {
      EXPECT_EQ(result.out, "");
    }
  }
}

// Two runs from the same decks differ in which listings they hold. The listings only one side has
// must count as elements only in that side, while a listing both sides share and agree on prints
// only its summary.
TEST(Diff, AListingOnlyOneRunHasIsAllOnlyInOneSide) {
  // The same decks but for the spin-extent flag: the run of B lists SY and SZ.
  ScratchDir dir;
  copy_run(reference_runs / "spin_extent_on", dir / "a");
  fs::create_directory(dir / "b");
  // B gets only the decks, not the listings, so that its listings come from a run made with the
  // edited deck.
  copy_decks(reference_runs / "spin_extent_on", dir / "b");
  // Only the last field of this deck line changes, from 1 to 0.
  edit(dir / "b" / "tamu.dat", " 9 6 0 3 0 1\n", " 9 6 0 3 0 0\n");
  // Running spme with no command in B makes B's listings. If this run fails, diff would compare
  // against missing files, so the test stops here.
  ASSERT_EQ(run_in_dir(dir / "b").status, 0);
  const auto result = run_in_dir(dir.path(), "diff a b");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // The "(2,1): " prefix is enough to show that a per-element line for SY is printed, whatever the
  // value and side that follow.
  EXPECT_NE(result.out.find("povel1.dat: set 1 SY (2,1): "), std::string::npos) << result.out;
  // No SY element is in both runs, so the summary counts none as compared.
  EXPECT_NE(result.out.find("povel1.dat SY: 0 compared, 0 equal"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("povel1.dat SX: "), std::string::npos);
  // SX is in both runs and agrees, so it gets a summary line but no per-element line.
  EXPECT_EQ(result.out.find("povel1.dat: set 1 SX"), std::string::npos) << "SX does not change";
}

}  // namespace
}  // namespace spme::testing
