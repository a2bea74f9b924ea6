// spme deck as a user meets it: the shipped examples rebuilt to the byte,
// decks that spme check finds nothing in and that the batch run takes, and
// for every refused basis, option or target one diagnostic line, status 1
// and no file written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// The two commands docs/commands.md shows.
const char* const p_shell_command =
    "deck 0p --value 0p3/2=-18.5 --value 0p1/2=-15.25 0p --value 0p3/2=-14.75 --value 0p1/2=-11.5";
// Each basis is followed by its own --value options; --phase comes before the first basis, and 1s
// names its shell by n and l alone.
const char* const sd_shell_command =
    "deck --phase 0d5/2,1s1/2,0d3/2 --value 0d5/2=-3.9257 --value 1s=-3.2079 --value 0d3/2=1.6497 "
    "0d5/2,1s1/2,0d3/2 --value 0d5/2=-3.1 --value 1s=-2.45 --value 0d3/2=2.3";

// Sorted, so a comparison does not rest on the order the directory lists its entries; the tests
// use it to show nothing else was written.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Counts newline characters, so a diagnostic of exactly one terminated line gives 1.
std::size_t lines_of(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each example is rebuilt in a fresh directory: nothing on either stream, only the two decks, each
// equal byte for byte to the copy under example_decks.
TEST(DeckCommand, RebuildsTheShippedExamplesToTheByte) {
  for (const auto& [example, command] : {std::pair{"p_shell", p_shell_command}, {"sd_shell", sd_shell_command}}) {
    ScratchDir dir;
    const auto result = run_in_dir(dir.path(), command);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(dir / "tamu.dat"), read_file(example_decks / example / "tamu.dat")) << example;
    EXPECT_EQ(read_file(dir / "tamur.dat"), read_file(example_decks / example / "tamur.dat")) << example;
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"tamu.dat", "tamur.dat"}));
  }
}

// Whatever the notation, the decks pass spme check without a finding and
// the batch run completes on them (what check would report is refused, see
// below).
TEST(DeckCommand, WritesDecksThatCheckFindsNothingInAndTheRunTakes) {
  // Between them: N=K sets, a quoted set of several shells, --projections all with --spin-extent,
  // --phase, a --value naming shells by N, the same --file twice, options written with =, and
  // --dir.
  const std::vector<std::string> commands = {
      "deck N=2 N=1 N=0 N=3",
      "deck N=6 'N=2 N=4' '0h 1f 2p'",
      "deck --projections all 0p 1s0d 'N=0' 0f7/2 --spin-extent",
      "deck --phase N=3 N=1 --value N=1=2.5",
      "deck --file basis.txt 0s --file basis.txt",
      "deck --projections=all 0h --value=0h11/2=1 --dir sub",
  };
  for (const std::string& command : commands) {
    ScratchDir dir;
    // The folder for --dir sub and the basis file are made in every directory, whether the command
    // uses them or not.
    fs::create_directory(dir / "sub");
    write_file(dir / "basis.txt", "# p shell\n1 1 2 2 -18.5\n0p3/2 m=1/2 -18.5\n1 1 1 1\n");
    const auto deck = run_in_dir(dir.path(), command);
    ASSERT_EQ(deck.status, 0) << command << ": " << deck.err;
    // The decks are looked for in sub only when the command names --dir.
    const fs::path decks = command.find("--dir") != std::string::npos ? dir / "sub" : dir.path();
    // Status 0 and no output: check finds nothing, not even a warning; the plain run after it must
    // then write a nonempty povel1.dat.
    const auto check = run_in_dir(decks, "check");
    EXPECT_EQ(check.status, 0) << command;
    EXPECT_EQ(check.out, "") << command;
    const auto run = run_in_dir(decks);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    EXPECT_NE(read_file(decks / "povel1.dat"), "") << command;
  }
}

TEST(DeckCommand, KeepsTheOrderOfOperandsAndFilesAndGivesValuesToTheSetBefore) {
  ScratchDir dir;
  // The first orbit carries its own value 1.25; the second has none and takes -2 from the --value
  // after --file, while 0s, given no value, gets 0.00000.
  write_file(dir / "d.txt", "0d3/2 m=3/2 1.25\n0d3/2 m=1/2\n");
  const auto result = run_in_dir(dir.path(), "deck 0s --file d.txt --value '0d3/2 m=1/2=-2' 1s --value 1s=0.5 --phase");
  ASSERT_EQ(result.status, 0) << result.err;
  // The header counts the orbits of sets 1 to 4 (1, 2, 1, none), so the empty fourth set ends the
  // deck with two empty records; its fifth field is 1 here and 0 in the deck written without
  // --phase below. Orbits read n l jh mh with n from 1, jh = j + 1/2 and mh = m + 1/2, so 0d3/2
  // m=3/2 is 1 2 2 2.
  EXPECT_EQ(read_file(dir / "tamu.dat"),
            " 1 2 1 0 1 0\n"
            "   1 0 1 1\n"
            "   0.00000\n"
            "   1 2 2 2   1 2 2 1\n"
            "   1.25000  -2.00000\n"
            "   2 0 1 1\n"
            "   0.50000\n"
            "\n"
            "\n");
  // Same header less its sixth field, same orbit records, no value records.
  EXPECT_EQ(read_file(dir / "tamur.dat"),
            " 1 2 1 0 1\n"
            "   1 0 1 1\n"
            "   1 2 2 2   1 2 2 1\n"
            "   2 0 1 1\n");
}

// The refusal names tamur.dat, writes no tamu.dat and leaves the old text; forced, 0p gives three
// orbits, the positive projections m=3/2 and 1/2 of 0p3/2 and m=1/2 of 0p1/2.
TEST(DeckCommand, RefusesExistingDecksUnlessForced) {
  ScratchDir dir;
  write_file(dir / "tamur.dat", "old\n");
  const auto refused = run_in_dir(dir.path(), "deck 0p");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "spme: ./tamur.dat: exists; not overwritten (--force replaces it)\n");
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"tamur.dat"});
  EXPECT_EQ(read_file(dir / "tamur.dat"), "old\n");
  const auto forced = run_in_dir(dir.path(), "deck 0p --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(read_file(dir / "tamur.dat"), " 3 0 0 0 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n");
}

// --dir names a folder to make when it is the one missing level.
TEST(DeckCommand, MakesTheMissingFolderOfDir) {
  // Only the last level, new, is missing; a path missing two levels is among the refusals below.
  ScratchDir dir;
  const auto result = run_in_dir(dir.path(), "deck 0p --dir new");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(files_in(dir / "new"), (std::vector<std::string>{"tamu.dat", "tamur.dat"}));
}

struct Refusal {
  const char* arguments;
  const char* diagnostic;  // the start of the one line on the error stream
};

TEST(DeckCommand, RefusesBadInputWithOneLineAndWritesNothing) {
  // A diagnostic ending in a newline must be the whole line; the others give only its start. N<=7
  // has 120 orbits against the 99 a set holds, and N=8 has 693 R elements against 500.
  const std::vector<Refusal> cases = {
      {"deck '0p 0e'", "spme: basis:1:5: unknown orbital letter 'e' in \"0p 0e\"\n"},
      {"deck '0s 0p 0p1/2'", "spme: basis:1:7: orbit 1 1 1 1 (0p1/2 m=1/2): given twice, first at column 4"},
      {"deck --file bad.txt", "spme: bad.txt:2: orbit 1 1 2 2 (0p3/2 m=3/2): mh increases within its shell"},
      {"deck --file missing.txt", "spme: missing.txt: cannot read"},
      {"deck --file syntax.txt", "spme: syntax.txt:1:7: m=M expected"},
      {"deck 'N<=7'", "spme: basis: set 1 has 120 orbits, more than the 99 a deck set holds; spme compute"},
      {"deck 0s --projections all 0n", "spme: basis: set 2: orbit 1 10 11 -10 (0n21/2 m=-21/2): mh = -10 does not fit"},
      {"deck 0p --value 0p=0.123456",
       "spme: basis: set 1: orbit 1 1 2 2 (0p3/2 m=3/2): the value 0.123456 does not fit"},
      {"deck 0s 'N<=2'", "spme: deck: set 2 mixes orbits of both parities: the quadrupole elements between them come"},
      {"deck N=8", "spme: deck: set 1: R has 693 non-negligible elements, more than the 500"},
      {"deck 0p --value 0d=1", "spme: --value: \"0d\" names no orbit of set 1\n"},
      {"deck 0p --value 0e=1", "spme: --value:1:2: unknown orbital letter 'e' in \"0e\"\n"},
      {"deck 0p --dir no/where", "spme: no/where/tamu.dat: the directory no does not exist\n"},
      {"deck 0p --dir bad.txt", "spme: bad.txt/tamu.dat: cannot create a file beside it"},
  };
  for (const Refusal& c : cases) {
    ScratchDir dir;
    // Each directory starts with these two files and a refusal must leave exactly them: bad.txt
    // lists mh 1 before mh 2 in one shell, and syntax.txt writes n= where m= is wanted.
    write_file(dir / "bad.txt", "1 1 2 1\n1 1 2 2\n");
    write_file(dir / "syntax.txt", "0p3/2 n=1/2\n");
    const auto result = run_in_dir(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
    // rfind from position 0 matches only at the start, so this checks that the error stream begins
    // with the diagnostic.
    EXPECT_EQ(result.err.rfind(c.diagnostic, 0), 0u) << c.arguments << ": " << result.err;
    EXPECT_EQ(lines_of(result.err), 1u) << result.err;
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"bad.txt", "syntax.txt"})) << c.arguments;
  }
}

// A usage error adds the usage text after its diagnostic, so lines are not counted here; the
// directory must stay empty.
TEST(DeckCommand, NamesAUsageErrorWithTheUsageLine) {
  const std::vector<Refusal> cases = {
      {"deck", "spme: deck: no basis: give one to four, one per set\n"},
      {"deck 0s 1s 2s 3s 4s", "spme: deck: at most four bases, one per set\n"},
      {"deck --file a.txt 0s 1s 2s 3s", "spme: deck: at most four bases, one per set\n"},
      {"deck 0s --bogus", "spme: deck: unknown option --bogus\n"},
      {"deck 0s --projections half", "spme: deck: --projections takes positive or all\n"},
      {"deck --value 0s=1 0s", "spme: deck: --value follows the basis whose orbits it gives values to\n"},
      {"deck 0s --value 0s", "spme: deck: --value takes SHELLS=X, as in 0p3/2=-18.5, not \"0s\"\n"},
      {"deck 0s --value 0s=x", "spme: deck: --value takes a finite number, not \"x\"\n"},
      {"deck 0s --force=yes", "spme: deck: --force takes no value\n"},
      {"deck 0s --dir", "spme: deck: --dir needs a value\n"},
  };
  for (const Refusal& c : cases) {
    ScratchDir dir;
    const auto result = run_in_dir(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_EQ(result.err.rfind(c.diagnostic, 0), 0u) << c.arguments << ": " << result.err;
    EXPECT_NE(result.err.find("usage: spme deck"), std::string::npos) << c.arguments;
    EXPECT_TRUE(files_in(dir.path()).empty()) << c.arguments;
  }
}

TEST(DeckCommand, HelpDescribesTheNotationAndItsExamples) {
  ScratchDir dir;
  const auto help = run_in_dir(dir.path(), "deck --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"usage: spme deck", "--projections positive|all", "(default)", "N<=K", "--force",
                           "Basis file", "0d5/2 m=3/2", "spme compute"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  // Characters 5 to 24 of the p-shell command, "0p --value 0p3/2=-18", skip "deck " and show that
  // the help carries the documented example.
  EXPECT_NE(help.out.find(std::string(p_shell_command).substr(5, 20)), std::string::npos);
  // The top-level help must list the deck command and a Bases section.
  const auto full = run_in_dir(dir.path(), "--help");
  EXPECT_NE(full.out.find("spme deck"), std::string::npos);
  EXPECT_NE(full.out.find("Bases"), std::string::npos);
  EXPECT_TRUE(files_in(dir.path()).empty());
}

}  // namespace

namespace {

// The pass-one deck read back by a reader of its columns written apart from
// spme (tests/basis/read_deck_columns.py): the orbits and values given.
TEST(DeckCommand, WritesColumnsAReaderOfItsOwnFinds) {
  // Without python3 the test is skipped, or fails when SPME_REQUIRE_ALL is set.
  if (std::system("python3 -c '' 2>/dev/null") != 0) {
    if (std::getenv("SPME_REQUIRE_ALL") != nullptr) FAIL() << "python3 is required";
    GTEST_SKIP() << "python3 not found";
  }
  ScratchDir dir;
  // Set 1 is 0s; set 2 holds the N=3 shells, valued through 0f7/2 and through 1p, which names both
  // 1p shells.
  const auto deck = run_in_dir(dir.path(), "deck --spin-extent 0s 'N=3' --value 0f7/2=-1.23456 --value 1p=99.5");
  ASSERT_EQ(deck.status, 0) << deck.err;
  const std::string script = (fs::path(SPME_TEST_DATA).parent_path() / "basis" / "read_deck_columns.py").string();
  const std::string command =
      "python3 '" + script + "' '" + (dir / "tamu.dat").string() + "' > '" + (dir / "read.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // One line of flags, then per orbit its set, n, l, jh, mh and value, positive projections only:
  // 0f7/2 is jh = 4 with mh 4 down to 1, 0f5/2 jh = 3 at 0.0, and 1p3/2 and 1p1/2 both 99.5.
  std::string expected = "flags 0 1\n1 1 0 1 1 0.0\n";
  for (const int mh : {4, 3, 2, 1}) expected += "2 1 3 4 " + std::to_string(mh) + " -1.23456\n";
  for (const int mh : {3, 2, 1}) expected += "2 1 3 3 " + std::to_string(mh) + " 0.0\n";
  for (const int mh : {2, 1}) expected += "2 2 1 2 " + std::to_string(mh) + " 99.5\n";
  expected += "2 2 1 1 1 99.5\n";
  EXPECT_EQ(read_file(dir / "read.txt"), expected);
}

}  // namespace
}  // namespace spme::testing
