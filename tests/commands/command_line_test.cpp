// The command line as a user meets it: --help and --version touch no file,
// an argument list no command claims is a usage error that touches no file,
// check and show report through their exit statuses, and usage errors name
// the problem and the usage on the error stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "basis/basis.hpp"
#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "exact/physical_orbit.hpp"
#include "records/record_error.hpp"
#include "support/file_error.hpp"
#include "support/run_in_dir.hpp"

namespace fs = std::filesystem;
using spme::testing::copy_decks;
using spme::testing::read_file;
using spme::testing::run_in_dir;
using spme::testing::ScratchDir;
using spme::testing::write_file;

namespace {

// Reference deck folders that the tests copy from into a ScratchDir; each command runs in the
// scratch copy, so these files stay as they are.
const fs::path reference = fs::path(SPME_TEST_DATA) / "reference";

// Names only, not paths, of the entries directly in dir (not recursive), in directory order; the
// tests use only whether the list is empty and its size.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

// Each argument gets its own empty ScratchDir, so a file left by one run cannot pass unnoticed in
// the other's check that nothing was made.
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
  // rfind with start position 0 can only match at position 0, so this is a prefix test: the
  // version line begins with "spme ".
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
  // Each problem line is followed by the whole program synopsis; the empty quoted word gives a
  // message naming an empty command, and a lone "-" is reported as an option, not a command.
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
    // The pass-one deck is broken (the field "x0"), as after a bad edit, while the listings beside
    // it come from the one_orbit reference and are compared back below.
    write_file(dir / "tamu.dat", " 1 0 0 0 0 0\n   1x0 1 1\n");
    write_file(dir / "tamur.dat", "");
    fs::copy_file(one_orbit / "povel1.dat", dir / "povel1.dat");
    fs::copy_file(one_orbit / "povel2.dat", dir / "povel2.dat");
    const auto result = run_in_dir(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
    // The start (problem plus the first two synopsis lines) and the end checked on the next line
    // (the last synopsis line) bracket the synopsis without repeating all of it.
    EXPECT_TRUE(result.err.starts_with(std::string(c.problem) + "usage: spme\n       spme check [DIR]\n"))
        << c.arguments << ": " << result.err;
    EXPECT_TRUE(result.err.ends_with("       spme --help | --version\n")) << result.err;
    // Byte-for-byte equal to the reference: nothing rewrote the listings.
    EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(one_orbit / "povel1.dat")) << c.arguments;
    EXPECT_EQ(read_file(dir / "povel2.dat"), read_file(one_orbit / "povel2.dat")) << c.arguments;
    // Two decks and two listings: four entries means no file was made beside them.
    EXPECT_EQ(files_in(dir.path()).size(), 4u) << c.arguments;
  }
}

// Three outcomes map to three statuses: 0 with no output for clean decks, 2 when only warnings are
// found, 1 when an error is found.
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
  // Warnings go to standard output with file, line and columns.
  EXPECT_NE(warnings.out.find("tamu.dat:2: columns 19-20: warning: the shell"), std::string::npos) << warnings.out;

  // In an empty folder both decks are missing and both are reported, so check does not stop at the
  // first unreadable deck; its findings go to standard output and the error stream stays empty.
  ScratchDir empty;
  const auto errors = run_in_dir(empty.path(), "check");
  EXPECT_EQ(errors.status, 1);
  EXPECT_EQ(errors.out,
            "tamu.dat: error: cannot open for reading: No such file or directory\n"
            "tamur.dat: error: cannot open for reading: No such file or directory\n");
  EXPECT_EQ(errors.err, "");
  // Even on errors check creates nothing in the folder.
  EXPECT_TRUE(files_in(empty.path()).empty());
}

TEST(Check, ReadsTheDecksOfTheGivenDirectoryAndWritesNothing) {
  ScratchDir dir;
  // The decks sit in a subfolder, and each diagnostic's file name carries the "decks/" prefix as
  // given on the command line.
  fs::create_directory(dir / "decks");
  copy_decks(reference / "l1_shell_increasing", dir / "decks");
  // An error in the pass-one deck does not hide the pass-two deck's findings.
  write_file(dir / "decks" / "tamu.dat", " 1 0 0 0 0 0\n   1x0 1 1\n   0.25000\n");
  write_file(dir / "decks" / "tamur.dat", " 2 0 0 0 0\n   1 0 1 1   1 0 1 1\n");
  const auto result = run_in_dir(dir.path(), "check decks");
  // Status 1 although tamur.dat yields only a warning: an error outranks warnings.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "decks/tamu.dat:2: columns 5-6: error: malformed integer field \"x0\" under (7(2X,4I2))\n"
            "decks/tamur.dat:2: columns 13-20: warning: orbit 2 of set 1 repeats orbit 1 (n l jh mh = 1 0 1 1)\n");
  // Only the two decks remain: check writes nothing into the folder it reads.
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
      {"show --op XX", "spme: show: --op: unknown operator \"XX\"; did you mean JX or SX?\n"},
      {"show --format=xml", "spme: show: --format takes table, csv or json\n"},
      {"show --svg out.svg --set 1", "spme: show: --svg needs --set and --op\n"},
      {"show --set", "spme: show: --set needs a value\n"},
      {"show --colour", "spme: show: unknown option --colour\n"},
      {"show a b", "spme: show: more than one directory\n"},
  };
  // Show's usage line follows each show message; check's messages below already end with check's
  // usage.
  const std::string show_usage =
      "usage: spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]\n";
  for (const Case& c : cases) {
    ScratchDir dir;
    const auto result = run_in_dir(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
    // Check cases hold their whole expected error stream in the table; show cases get show_usage
    // appended here.
    const std::string expected =
        std::string(c.arguments).starts_with("show") ? std::string(c.message) + show_usage : c.message;
    EXPECT_EQ(result.err, expected) << c.arguments;
    // Usage errors are found before any file is touched.
    EXPECT_TRUE(files_in(dir.path()).empty()) << c.arguments;
  }
}

TEST(Show, ReportsAnUnreadableOrMalformedListingLikeAReadError) {
  ScratchDir dir;
  copy_decks(reference / "one_orbit", dir.path());
  // Before any batch run the folder holds only the decks, so show fails on the first listing it
  // tries, povel1.dat, and says so on the error stream.
  const auto missing = run_in_dir(dir.path(), "show");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "spme: povel1.dat: cannot open for reading: No such file or directory\n");

  // With no arguments this is the bare spme, the batch run, which writes the listings the steps
  // below alter and read; asserted so they start from good listings.
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  std::string listing = read_file(dir / "povel2.dat");
  // Replaces the first "R  0" in the pass-two listing with "R  7", a record counter of 7 at
  // columns 70-72 where the expected message says 1 (or 0 on the final record) belongs.
  listing.replace(listing.find("R  0"), 4, "R  7");
  write_file(dir / "povel2.dat", listing);
  // Listing R lives in povel2.dat, so asking for it reads the altered file.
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

namespace {

TEST(StandardOutput, AReportThatCannotBeWrittenIsAFailure) {
  // A full disk under standard output: the command's report is lost, so its
  // status cannot be that of a report delivered (diff: 2, trouble).
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  struct Case {
    const char* arguments;
    int status;
  };
  // diff's trouble status is 2, since its 1 means differences; the others fail with 1. "diff . ."
  // compares the folder with itself.
  const std::vector<Case> cases = {{"--help", 1}, {"show", 1}, {"check", 1}, {"diff . .", 2}};
  for (const Case& c : cases) {
    ScratchDir dir;
    copy_decks(reference / "p_shell", dir.path());
    // The batch run first writes the listings that show and diff read, so the write to standard
    // output is what fails.
    ASSERT_EQ(run_in_dir(dir.path()).status, 0);
    // Runs /bin/sh with a -c script so the shell redirects standard output to /dev/full; the
    // executable path is single-quoted inside the double-quoted script.
    const auto result = run_in_dir(
        dir.path(), std::string("-c \"'") + SPME_EXECUTABLE + "' " + c.arguments + " >/dev/full\"", "/bin/sh");
    EXPECT_EQ(result.status, c.status) << c.arguments;
    // Prefix only: the rest of the message carries the system's error text.
    EXPECT_TRUE(result.err.starts_with("spme: standard output: cannot write")) << c.arguments << ": " << result.err;
  }
}

}  // namespace

// The command table and what it shares among the commands: each one's help
// page, its usage errors and their statuses, and the one base of the errors
// that a command reports as its diagnostic.

namespace {

using Options = std::set<std::string>;

// The options a text names: "--word" and "-x" standing at the start of a
// word (so not the minus of "1e-10", "-0.5" or "-Infinity").
Options options_named(std::string_view text) {
  Options options;
  const auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; };
  // A '-' counts only at the start of text or after a space, "(", "[", "|", newline or a quote, so
  // the minus in "1e-10" is skipped because 'e' precedes it; a '-' in the last position is not
  // examined.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '-' || (i > 0 && std::string_view(" ([|\n\"'").find(text[i - 1]) == std::string_view::npos))
      continue;
    std::size_t end = i + 1;
    // A second '-' makes a long option; the next character must be a letter, which drops "-0.5", a
    // bare "--" and "- x".
    if (text[end] == '-') ++end;
    if (end >= text.size() || std::isalpha(static_cast<unsigned char>(text[end])) == 0) continue;
    // is_long holds exactly when two dashes were consumed.
    const bool is_long = end == i + 2;
    // The name runs over letters, digits and '-', so "--format=xml" gives "--format" and "[--rel
    // X" gives "--rel"; a short option must be one letter followed by a non-word character.
    std::size_t last = end;
    while (last < text.size() && word_char(text[last])) ++last;
    if (!is_long && last != end + 1) continue;  // "-Infinity" is a word, not an option
    options.insert(std::string(text.substr(i, last - i)));
    // i lands on the non-word character ending the option, and the loop's ++i passes it; it could
    // not start an option anyway.
    i = last;
  }
  return options;
}

// Troff's text as a reader sees it: minus signs plain, font changes gone.
std::string plain(std::string line) {
  std::string text;
  // "\-" becomes '-', and "\f" with the one character after it (as in "\fB" or "\fR") is dropped,
  // so "\fB\-\-set\fR" reads "--set".
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "\\-") == 0) {
      text += '-';
      ++i;
    } else if (line.compare(i, 2, "\\f") == 0 && i + 2 < line.size()) {
      // Together with the loop's ++i this skips three characters: backslash, 'f' and the font
      // letter; a "\f" in the last two places is kept as text.
      i += 2;
    } else {
      text += line[i];
    }
  }
  return text;
}

// The manual page's entry for each command under COMMANDS, from its item up
// to the next item of the same level, in plain text.
std::map<std::string, std::string> manual_entries() {
  // The manual page is found two folders above the test data, at docs/spme.1.
  const fs::path manual = fs::path(SPME_TEST_DATA).parent_path().parent_path() / "docs" / "spme.1";
  std::istringstream page(read_file(manual));
  std::map<std::string, std::string> entries;
  std::string line;
  bool in_commands = false;
  int depth = 0;
  bool item_follows = false;
  std::string current;
  while (std::getline(page, line)) {
    if (line.starts_with(".SH")) {
      // Any .SH starts a section; only lines of the COMMANDS section are kept, and a later .SH
      // ends it.
      in_commands = line == ".SH COMMANDS";
      continue;
    }
    if (!in_commands) continue;
    // depth counts .RS/.RE nesting, so a .TP inside an indented block stays in the current entry
    // instead of starting a new one.
    if (line == ".RS") ++depth;
    if (line == ".RE") --depth;
    // The line after a top-level .TP is the item head; its second word, after the macro, names the
    // entry, so ".B check [DIR]" gives "check".
    if (item_follows) {
      std::istringstream head(plain(line));
      std::string macro;
      std::string name;
      head >> macro >> name;
      current = name;
      item_follows = false;
    }
    if (depth == 0 && line == ".TP") item_follows = true;
    // Each section line, .TP and head included, goes to the entry current at that point: lines
    // before the first item collect under "", and each entry ends with the .TP that opens the
    // next, which names no option.
    entries[current] += plain(line) + '\n';
  }
  return entries;
}

// Linear search of the table by name; a name not in it throws, which fails the calling test.
const spme::Command& command_named(std::string_view name) {
  const auto table = spme::command_table();
  const auto found = std::find_if(table.begin(), table.end(), [&](const spme::Command& c) { return c.name == name; });
  if (found == table.end()) throw std::runtime_error("no command " + std::string(name));
  return *found;
}

// Both help spellings per command, each in a fresh folder: exactly the help text on standard
// output, status 0, no file made.
TEST(CommandTable, EveryCommandPrintsItsFullPageForHelp) {
  for (const spme::Command& command : spme::command_table()) {
    for (const char* help : {"--help", "-h"}) {
      ScratchDir dir;
      const std::string arguments = std::string(command.name) + " " + help;
      const auto result = run_in_dir(dir.path(), arguments);
      EXPECT_EQ(result.status, 0) << arguments;
      EXPECT_EQ(result.out, command.help) << arguments;
      EXPECT_EQ(result.err, "") << arguments;
      EXPECT_TRUE(files_in(dir.path()).empty()) << arguments;
    }
    const std::string_view page = command.help;
    // The page opens with the usage line itself.
    EXPECT_TRUE(page.starts_with(std::string(command.usage) + "\n")) << command.name;
    // Each page must carry an exit-status list that includes status 0, and an example.
    for (const char* part : {"Exit status:\n", "    0  ", "\nExample"})
      EXPECT_NE(page.find(part), std::string_view::npos) << command.name << ": " << part;
    // Within a terminal's width below the usage (whose lines are as long
    // as their options make them).
    std::istringstream lines{std::string(page.substr(command.usage.size()))};
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << command.name << ": " << line;
  }
}

TEST(CommandTable, HelpPagesAndTheManualPageNameTheSameOptions) {
  const std::map<std::string, std::string> manual = manual_entries();
  // Every option either names anywhere, each tried on every command.
  Options candidates = options_named(spme::program_help());
  for (const auto& [name, entry] : manual) candidates.merge(options_named(entry));
  for (const spme::Command& command : spme::command_table()) candidates.merge(options_named(command.help));
  // The program's own options are left out: the help and version tests above cover them, and no
  // page need name them per command.
  for (const char* own : {"--help", "-h", "--version"}) candidates.erase(own);
  // Guards the scanner: had options_named found nothing, the loops below would pass without
  // testing anything; the size is shown on failure.
  ASSERT_TRUE(candidates.contains("--projections") && candidates.contains("-j")) << candidates.size();

  for (const spme::Command& command : spme::command_table()) {
    const std::string name(command.name);
    ASSERT_TRUE(manual.contains(name)) << "the manual page has no entry for " << name;
    const Options in_help = options_named(command.help);
    const Options in_manual = options_named(manual.at(name));
    // Each option the manual entry names must be on the command's help page; the reverse is
    // checked only for options the command takes.
    for (const std::string& option : in_manual)
      EXPECT_TRUE(in_help.contains(option)) << name << " --help does not name " << option << ", the manual does";
    // Whatever the command takes (every option it does not take is
    // refused as unknown before anything is read) both must name.
    ScratchDir dir;
    // Each candidate is passed alone, without a value; any reply other than "unknown option" (a
    // missing value, say) means the command takes it.
    for (const std::string& option : candidates) {
      const auto result = run_in_dir(dir.path(), name + " " + option);
      if (result.err.find("unknown option " + option + "\n") != std::string::npos) continue;
      EXPECT_TRUE(in_help.contains(option)) << name << " takes " << option << ", its --help page does not name it";
      EXPECT_TRUE(in_manual.contains(option)) << name << " takes " << option << ", the manual page does not name it";
    }
    // One folder serves all candidates, so this shows that no attempt wrote a file.
    EXPECT_TRUE(files_in(dir.path()).empty()) << name;
  }
}

TEST(CommandTable, UsageErrorsNameTheCommandAndItsUsageWithItsStatus) {
  struct Case {
    const char* command;
    int status;
  };
  // diff's 1 says "differences", so its usage errors are trouble, 2.
  const std::vector<Case> cases = {{"check", 1}, {"show", 1}, {"diff", 2}, {"run", 1}, {"deck", 1}, {"compute", 1}};
  // The case list must cover the whole table, so a new command fails here until its status is
  // listed.
  ASSERT_EQ(cases.size(), spme::command_table().size());
  for (const Case& c : cases) {
    const spme::Command& command = command_named(c.command);
    EXPECT_EQ(command.trouble_status, c.status) << c.command;
    // An option the command does not know, and a request for help among
    // other arguments, which is an option like any other.
    const std::vector<std::pair<std::string, std::string>> misuses = {
        {"--bogus", "--bogus"}, {"--help extra", "--help"}, {"-h -h", "-h"}};
    for (const auto& [arguments, option] : misuses) {
      ScratchDir dir;
      const std::string line = std::string(c.command) + " " + arguments;
      const auto result = run_in_dir(dir.path(), line);
      EXPECT_EQ(result.status, c.status) << line;
      EXPECT_EQ(result.out, "") << line;
      // The error stream is the message line followed directly by the command's usage.
      EXPECT_EQ(result.err,
                "spme: " + std::string(c.command) + ": unknown option " + option + "\n" + std::string(command.usage))
          << line;
      EXPECT_TRUE(files_in(dir.path()).empty()) << line;
    }
  }
}

TEST(CommandTable, ProgramHelpListsEveryCommandWithItsSummary) {
  const std::string_view help = spme::program_help();
  EXPECT_TRUE(help.starts_with(spme::program_synopsis()));
  for (const spme::Command& command : spme::command_table()) {
    // Each summary must be a single non-empty line to sit beside its command in the program help.
    EXPECT_FALSE(command.summary.empty()) << command.name;
    EXPECT_EQ(command.summary.find('\n'), std::string_view::npos) << command.name;
    // Each command appears indented four spaces with a space after its name, and its summary is
    // followed by a newline.
    EXPECT_NE(help.find("    " + std::string(command.name) + " "), std::string_view::npos) << command.name;
    EXPECT_NE(help.find(std::string(command.summary) + "\n"), std::string_view::npos) << command.name;
  }
  // The synopsis, also printed after an argument list no command claims,
  // as it has always read.
  EXPECT_EQ(spme::program_synopsis(),
            "usage: spme\n"
            "       spme check [DIR]\n"
            "       spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]\n"
            "       spme diff A B [--rel X | --digits K]\n"
            "       spme run [--jobs N] [DIR...]\n"
            "       spme deck ((BASIS | --file PATH) [--value SHELLS=X]...)... [--projections positive|all]\n"
            "                 [--phase] [--spin-extent] [--dir DIR] [--force]\n"
            "       spme compute (BASIS... | --file FILE... | --deck DIR) [OPTIONS]\n"
            "       spme --help | --version\n");
  // run_command is called in-process with string streams; args hold only "--help", without the
  // program name, and the output must equal program_help exactly.
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string_view> args = {"--help"};
  EXPECT_EQ(spme::run_command(args, out, err), 0);
  EXPECT_EQ(out.str(), help);
  EXPECT_EQ(err.str(), "");
}

// Every layer's error reaches a command's one catch as an Error whose
// what() is the whole diagnostic, and says where it points.
TEST(ErrorBase, EveryLayersErrorIsAnErrorWithItsPlace) {
  // Checked at compile time: each layer's error derives from spme::Error, itself a
  // std::runtime_error, so one catch sees them all.
  static_assert(std::is_base_of_v<spme::Error, spme::RecordError>);
  static_assert(std::is_base_of_v<spme::Error, spme::BasisError>);
  static_assert(std::is_base_of_v<spme::Error, spme::FileError>);
  static_assert(std::is_base_of_v<spme::Error, spme::exact::NotPhysicalError>);
  static_assert(std::is_base_of_v<spme::Error, spme::UsageError>);
  static_assert(std::is_base_of_v<std::runtime_error, spme::Error>);

  struct Case {
    std::string what;
    spme::Location location;
  };
  // seen keeps the message and location by value, so each error can be built and dropped inside
  // the list.
  const auto seen = [](const spme::Error& error) { return Case{error.what(), error.location()}; };
  const std::vector<std::pair<Case, Case>> cases = {
      {seen(spme::RecordError("tamu.dat", 2, {5, 6}, "(7(2X,4I2))", "malformed")),
       {"tamu.dat:2: columns 5-6: malformed", {"tamu.dat", 2, {5, 6}}}},
      {seen(spme::RecordError("povel1.dat", 0, {}, "", "cannot write")), {"povel1.dat: cannot write", {"povel1.dat"}}},
      {seen(spme::BasisError("basis", 1, 5, "unknown orbital letter")),
       {"basis:1:5: unknown orbital letter", {"basis", 1, {5, 5}}}},
      {seen(spme::BasisError("--value", 0, 0, "names no orbit")), {"--value: names no orbit", {"--value"}}},
      {seen(spme::FileError("out.csv", "exists")), {"out.csv: exists", {"out.csv"}}},
      {seen(spme::exact::NotPhysicalError({0, 0, 1, 1}, "n must be 1 or more")),
       {"orbit n l jh mh = 0 0 1 1 has no exact elements: n must be 1 or more", {}}},
      {seen(spme::UsageError("--set needs a value")), {"--set needs a value", {}}},
  };
  // Compared field by field; fields an expected Location omits keep their defaults, and the
  // error's must equal those.
  for (const auto& [got, expected] : cases) {
    EXPECT_EQ(got.what, expected.what);
    EXPECT_EQ(got.location.file, expected.location.file) << expected.what;
    EXPECT_EQ(got.location.line, expected.location.line) << expected.what;
    EXPECT_EQ(got.location.columns.first, expected.location.columns.first) << expected.what;
    EXPECT_EQ(got.location.columns.last, expected.location.columns.last) << expected.what;
  }
}

}  // namespace
