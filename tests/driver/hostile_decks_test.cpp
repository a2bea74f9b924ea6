// Decks that no physicist would write, run as a user runs them. Orbits that
// are not physical run to the end with what the element formulas give them
// (NaN where gam cannot evaluate its argument, zeros where a selection rule
// fails, asterisks where a value overflows its field); a field that the field
// rules do not allow ends the run with one diagnostic line and status 1; odd
// line ends and very long lines read as the record rules say.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "batch/run.hpp"
#include "support/run_in_dir.hpp"

using namespace std::string_literals;

namespace spme::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string err;
  std::string povel1;  // "<absent>" when the run did not create it
  std::string povel2;
};

// The lines of `text` without their line feeds; a last line without one
// counts too.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string read_if_there(const fs::path& path) { return fs::exists(path) ? read_file(path) : "<absent>"; }

Outcome run_decks(const std::string& tamu, const std::string& tamur) {
  ScratchDir dir;
  write_file(dir / "tamu.dat", tamu);
  write_file(dir / "tamur.dat", tamur);
  const auto result = run_in_dir(dir.path());
  EXPECT_EQ(result.out, "");
  return {result.status, result.err, read_if_there(dir / "povel1.dat"), read_if_there(dir / "povel2.dat")};
}

// Sets 2 to 4 of a pass-one deck left empty: each still has one orbit record
// and one orbit-value record, and writes three empty records.
const std::string three_empty_sets_in = "\n\n\n\n\n\n";
const std::string three_empty_sets_out = "\n\n\n\n\n\n\n\n\n";
const std::string no_pass_two = " 0 0 0 0 0\n";

std::string message_of_gam(const char* field) {
  return std::string(" ARGUMENT IS NOT PROPER.  X = ") + field + "\n\n\n";
}

std::string pass_one_record(const char* entry, const char* label) {
  return std::string(entry) + " 0 0 0.000000E+00 0 0 0.000000E+00 0 0 0.000000E+00" + label + " 0\n";
}

// ---------------------------------------------------------------- orbits

struct NonPhysical {
  const char* name;
  std::string tamu;
  std::string tamur;
  std::string povel1;
  std::string povel2;
  std::string err;  // pass two's messages of gam
};

void PrintTo(const NonPhysical& c, std::ostream* out) { *out << c.name; }

class NonPhysicalDeck : public ::testing::TestWithParam<NonPhysical> {};

TEST_P(NonPhysicalDeck, RunsToTheEndWithTheResultsOfTheFormulas) {
  const NonPhysical& c = GetParam();
  const Outcome outcome = run_decks(c.tamu, c.tamur);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.povel1, c.povel1);
  EXPECT_EQ(outcome.povel2, c.povel2);
}

const NonPhysical non_physical[] = {
    // n = 0: the normalisation asks gam for 0 and 1/2, once per orbit of
    // the pair, so every quadrupole element is NaN; the angular-momentum and
    // spin elements need no radial integral and keep their values.
    {"n_zero", " 1 0 0 0 0 0\n   0 0 1 1\n   0.50000\n" + three_empty_sets_in, no_pass_two,
     " 001  1/2 \n" + message_of_gam("   0.00000") + message_of_gam("   0.50000") + message_of_gam("   0.00000") +
         message_of_gam("   0.50000") + pass_one_record(" 1 1          NaN", "Y0") +
         pass_one_record(" 1 1          NaN", "Y1") + pass_one_record(" 1 1          NaN", "Y3") +
         pass_one_record(" 1 1          NaN", "Y2") + pass_one_record(" 1 1          NaN", "Y4") +
         pass_one_record(" 1 1 0.500000E+00", "JX") + pass_one_record(" 1 1 0.500000E+00", "JY") + "-0.5\n" +
         pass_one_record(" 1 1 0.500000E+00", "SX") + pass_one_record(" 1 1 0.500000E+00", "SY") +
         pass_one_record(" 1 1-0.500000E+00", "SZ") + "  0.50000000\n" + three_empty_sets_out,
     "", ""},
    // Negative n and negative l in pass two: gam's message goes to the
    // error stream. The pair of the two orbits breaks the quanta rule and
    // is zero, so only the diagonal is listed.
    {"negative_n_and_l", " 0 0 0 0 0 0\n\n\n" + three_empty_sets_in, " 2 0 0 0 0\n  -3 0 1 1   1-2 1 1\n",
     "\n\n\n" + three_empty_sets_out, " 1 1          NaN 2 2          NaN 0 0 0.000000D+00 0 0 0.000000D+00R  0\n",
     message_of_gam("  -3.00000") + message_of_gam("  -2.50000") + message_of_gam("  -3.00000") +
         message_of_gam("  -2.50000") + message_of_gam("  -0.50000") + message_of_gam("  -0.50000") +
         message_of_gam("   0.50000")},
    // mh above jh: every coupling with |m| > j vanishes, so nothing is
    // listed; the projection table still shows m = 4.5.
    {"mh_above_jh", " 1 0 0 0 0 0\n   1 1 1 5\n\n" + three_empty_sets_in, no_pass_two,
     " 111  9/2 \n 4.5\n  0.00000000\n" + three_empty_sets_out, "", ""},
    // Negative jh and mh: no coupling to a negative j, and jh does not fit
    // its one echo column; pass two uses only n and l.
    {"negative_jh_and_mh", " 1 0 0 0 0 0\n   1 0-1-2\n\n" + three_empty_sets_in, " 1 0 0 0 0\n   1 0-1-2\n",
     " 10* -5/2 \n-2.5\n  0.00000000\n" + three_empty_sets_out,
     " 1 1 0.150000D+01 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0\n", ""},
    // Negative counts: pass one still reads and writes one record of each
    // kind per set, pass two reads nothing after its header.
    {"negative_counts", "-1-5-9-1 0 0\n\n\n" + three_empty_sets_in, "-1-2-3-4 1\n", "\n\n\n" + three_empty_sets_out, "",
     ""},
    // Blank headers read as zeros, and so do blank orbit records.
    {"blank_decks", "\n\n\n" + three_empty_sets_in, "\n", "\n\n\n" + three_empty_sets_out, "", ""},
    // Fields too narrow for what they show: l or jh of 10 or more in the
    // echo, projections of magnitude 10.5 and more (only the positive one
    // fits), orbit values beyond twelve columns, infinities and values that
    // underflow to a signed zero. mh above jh keeps every element zero.
    {"overflowing_fields",
     " 7 0 0 0 0 0\n   1 1 1 5   1 1 1 5   112 1 5   1 0 111   1 1 111   1 01113   1 1 1 5\n"
     "     1E999    -1E999    1000.0   -100.00    1E-999   -1E-999  999.99999\n" +
         three_empty_sets_in,
     no_pass_two,
     " 111  9/2  111  9/2  1*1  9/2  101 21/2  111 21/2  10* 25/2  111  9/2 \n"
     " 4.5 4.5-4.5****10.5**** 4.5\n"
     "    Infinity   -Infinity************************  0.00000000 -0.00000000\n"
     "999.99990000\n" +
         three_empty_sets_out,
     "", ""},
};

INSTANTIATE_TEST_SUITE_P(Decks, NonPhysicalDeck, ::testing::ValuesIn(non_physical),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileDeck, ListingCountersBeyondTheirFieldShowAsterisks) {
  // 99 copies of one orbit: every pair is an element, 4950 of them, far
  // past the 400 and 500 a listing is meant for. The lists grow with the
  // set, and counters too wide for their field show as asterisks.
  const std::string seven = "   1 0 1 1   1 0 1 1   1 0 1 1   1 0 1 1   1 0 1 1   1 0 1 1   1 0 1 1\n";
  std::string orbits;
  for (int r = 0; r < 15; ++r) orbits += seven;
  std::string values;
  for (int r = 0; r < 15; ++r) values += "   0.50000\n";
  const Outcome outcome = run_decks("99 0 0 0 0 0\n" + orbits + values + three_empty_sets_in, "99 0 0 0 0\n" + orbits);
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  const std::vector<std::string> povel2 = lines_of(outcome.povel2);
  ASSERT_EQ(povel2.size(), 1238u);  // ceil(4950 / 4)
  EXPECT_EQ(povel2[998].substr(68), "R999");
  EXPECT_EQ(povel2[999].substr(68), "R***");
  EXPECT_EQ(povel2[1236].substr(68), "R***");
  EXPECT_EQ(povel2[1237], "9998 0.150000D+019999 0.150000D+01 0 0 0.000000D+00 0 0 0.000000D+00R  0");
  EXPECT_NE(outcome.povel1.find(" 0.500000E+00JX99\n"), std::string::npos);
  EXPECT_NE(outcome.povel1.find(" 0.500000E+00JX**\n"), std::string::npos);
}

TEST(HostileDeck, FullSetsOfGarbageOrbitsRunToTheEnd) {
  // Four sets of 99 orbits with every field value a deck can hold, in both
  // decks. Whatever the formulas give, the run ends, every record keeps its
  // width, and pass two says nothing but gam's message.
  std::string orbits;
  unsigned state = 12345;
  auto next_field = [&state] {
    state = state * 1103515245u + 12345u;
    const int value = static_cast<int>((state >> 16) % 109) - 9;  // -9 .. 99
    char text[3];
    std::snprintf(text, sizeof text, "%2d", value);
    return std::string(text);
  };
  for (int r = 0; r < 15; ++r) {
    std::string record;
    for (int k = 0; k < 7; ++k) record += "  " + next_field() + next_field() + next_field() + next_field();
    orbits += record + "\n";
  }
  std::string values;
  for (int r = 0; r < 15; ++r) values += "     1E999-1.0E-300   1234567   -99.999\n";
  std::string tamu = "99999999 1 0\n";
  for (int set = 0; set < 4; ++set) tamu += orbits + values;
  const std::string tamur = "9999999999\n" + orbits + orbits + orbits + orbits;

  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = run_decks(tamu, tamur);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(outcome.status, 0);
  // A few tenths of a second in a release build; far less than a minute
  // under the sanitizers of a debug build.
  EXPECT_LT(seconds, 60.0);
  for (const std::string& line : lines_of(outcome.povel1)) ASSERT_LE(line.size(), 72u) << line;
  for (const std::string& line : lines_of(outcome.povel2)) ASSERT_EQ(line.size(), 72u) << line;
  // Three lines per message: the text, then two empty lines.
  const std::vector<std::string> err = lines_of(outcome.err);
  for (std::size_t i = 0; i < err.size(); ++i)
    ASSERT_EQ(err[i].substr(0, 30), i % 3 == 0 ? " ARGUMENT IS NOT PROPER.  X = " : "") << "line " << i;
}

// ---------------------------------------------------------------- fields

struct Malformed {
  const char* name;
  std::string tamu;
  std::string tamur;
  std::string err;
  std::string povel1;  // what was written before the failure
  std::string povel2;
};

void PrintTo(const Malformed& c, std::ostream* out) { *out << c.name; }

class MalformedDeck : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedDeck, EndsTheRunWithOneLineAndKeepsWhatWasWritten) {
  const Malformed& c = GetParam();
  const Outcome outcome = run_decks(c.tamu, c.tamur);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.povel1, c.povel1);
  EXPECT_EQ(outcome.povel2, c.povel2);
}

const std::string one_orbit_listings =
    " 101  1/2 \n" + pass_one_record(" 1 1 0.500000E+00", "JX") + pass_one_record(" 1 1 0.500000E+00", "JY") +
    "-0.5\n" + pass_one_record(" 1 1 0.500000E+00", "SX") + pass_one_record(" 1 1 0.500000E+00", "SY") +
    pass_one_record(" 1 1-0.500000E+00", "SZ");

const Malformed malformed[] = {
    {"sign_alone_in_an_integer", " 1 0 0 0 0 0\n   1 0 1 -\n", no_pass_two,
     "spme: tamu.dat:2: columns 9-10: malformed integer field \" -\" under (7(2X,4I2))\n", "", "<absent>"},
    {"plus_alone_in_the_header", " 1+  0 0 0 0\n", no_pass_two,
     "spme: tamu.dat:1: columns 3-4: malformed integer field \"+ \" under (6I2)\n", "", "<absent>"},
    {"sign_alone_in_a_real", " 1 0 0 0 0 0\n   1 0 1 1\n         +\n", no_pass_two,
     "spme: tamu.dat:3: columns 1-10: malformed real field \"         +\" under (7F10.5)\n", one_orbit_listings,
     "<absent>"},
    {"tab_in_the_header", " 1\t0 0 0 0 0\n", no_pass_two,
     "spme: tamu.dat:1: columns 3-4: malformed integer field \"\\t0\" under (6I2)\n", "", "<absent>"},
    {"nul_byte_in_an_orbit",
     " 1 0 0 0 0 0\n   1 0 1\0"
     "1\n"s,
     no_pass_two, "spme: tamu.dat:2: columns 9-10: malformed integer field \"\\x001\" under (7(2X,4I2))\n", "",
     "<absent>"},
    {"carriage_return_inside_a_field", " 1\r0 0 0 0 0\n", no_pass_two,
     "spme: tamu.dat:1: columns 3-4: malformed integer field \"\\x0d0\" under (6I2)\n", "", "<absent>"},
    {"letter_o_for_zero", " 1 0 0 0 0 0\n   1 O 1 1\n", no_pass_two,
     "spme: tamu.dat:2: columns 5-6: malformed integer field \" O\" under (7(2X,4I2))\n", "", "<absent>"},
    {"byte_outside_ascii", " 1 0 0 0 0 0\n   1 0 1 1\n   0.5\xc3\xa9\n", no_pass_two,
     "spme: tamu.dat:3: columns 1-10: malformed real field \"   0.5\\xc3\\xa9  \" under (7F10.5)\n", one_orbit_listings,
     "<absent>"},
    {"two_decimal_points", " 1 0 0 0 0 0\n   1 0 1 1\n    1.2.30\n", no_pass_two,
     "spme: tamu.dat:3: columns 1-10: malformed real field \"    1.2.30\" under (7F10.5)\n", one_orbit_listings,
     "<absent>"},
    {"exponent_without_digits", " 1 0 0 0 0 0\n   1 0 1 1\n     1.5E+\n", no_pass_two,
     "spme: tamu.dat:3: columns 1-10: malformed real field \"     1.5E+\" under (7F10.5)\n", one_orbit_listings,
     "<absent>"},
    {"word_for_not_a_number", " 1 0 0 0 0 0\n   1 0 1 1\n       NaN\n", no_pass_two,
     "spme: tamu.dat:3: columns 1-10: malformed real field \"       NaN\" under (7F10.5)\n", one_orbit_listings,
     "<absent>"},
    // A failure in pass two leaves pass one's listing complete.
    {"letter_in_the_pass_two_deck", "\n\n\n" + three_empty_sets_in, " 1 0 0 0 0\n   1 0 1x1\n",
     "spme: tamur.dat:2: columns 9-10: malformed integer field \"x1\" under (7(2X,4I2))\n",
     "\n\n\n" + three_empty_sets_out, ""},
    // Carriage returns without line feeds do not end records: the whole
    // deck is one record, and the pass needs a second.
    {"carriage_returns_alone", " 1 0 0 0 0 0\r   1 0 1 1\r   0.50000\r", no_pass_two,
     "spme: tamu.dat:2: end of file while a record was needed under (7(2X,4I2))\n", "", "<absent>"},
};

INSTANTIATE_TEST_SUITE_P(Decks, MalformedDeck, ::testing::ValuesIn(malformed),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- records

// A reference run's decks rewritten line by line in ways the record rules
// make invisible: the listings must not change by a byte.
std::string each_line(const std::string& deck, const std::string& suffix) {
  std::string out;
  for (const std::string& line : lines_of(deck)) out += line + suffix;
  return out;
}

TEST(HostileDeck, LineEndsAndLengthsThatTheRecordRulesIgnore) {
  const fs::path folder = reference_runs / "sd_shell_phase";
  const std::string tamu = read_file(folder / "tamu.dat");
  const std::string tamur = read_file(folder / "tamur.dat");
  ASSERT_EQ(tamu.back(), '\n');
  ASSERT_EQ(tamur.back(), '\n');
  const std::string long_tail(1000000, 'x');
  struct Variant {
    const char* name;
    std::string tamu;
    std::string tamur;
  };
  const Variant variants[] = {
      {"carriage return and line feed", each_line(tamu, "\r\n"), each_line(tamur, "\r\n")},
      {"no line feed after the last line", tamu.substr(0, tamu.size() - 1), tamur.substr(0, tamur.size() - 1)},
      {"lines of a million characters", each_line(tamu, "   " + long_tail + "\n"),
       each_line(tamur, "   " + long_tail + "\n")},
      {"blank lines after the last record read", tamu + "\n\n\n", tamur + "\n\n\n"},
      {"blanks at the ends of lines", each_line(tamu, "      \n"), each_line(tamur, "      \n")},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const Outcome outcome = run_decks(v.tamu, v.tamur);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.povel1, read_file(folder / "povel1.dat"));
    EXPECT_EQ(outcome.povel2, read_file(folder / "povel2.dat"));
  }
}

// ---------------------------------------------------------------- flags

// Writes `text` over columns `first`..`first + 1` of the deck's header.
std::string with_header_field(std::string deck, std::size_t first, const std::string& text) {
  deck.replace(first - 1, 2, text);
  return deck;
}

TEST(HostileDeck, OnlyAFlagOfExactlyOneIsOn) {
  // Every value a flag field can hold, in memory: the phase flag of both
  // decks and the spin-extent flag. The listings are those of the flag off
  // unless the field reads as exactly 1.
  const fs::path folder = reference_runs / "sd_shell_phase";
  const std::string tamu = read_file(folder / "tamu.dat");
  const std::string tamur = read_file(folder / "tamur.dat");
  struct Flag {
    const char* name;
    bool pass_one;
    std::size_t column;
  };
  for (const Flag& flag : {Flag{"phase flag of tamu.dat", true, 9}, Flag{"spin-extent flag", true, 11},
                           Flag{"phase flag of tamur.dat", false, 9}}) {
    auto run_with = [&](const std::string& field) {
      return flag.pass_one ? spme::run_in_memory(with_header_field(tamu, flag.column, field), tamur)
                           : spme::run_in_memory(tamu, with_header_field(tamur, flag.column, field));
    };
    const spme::MemoryRun off = run_with("  ");
    const spme::MemoryRun on = run_with(" 1");
    ASSERT_EQ(off.status, 0);
    ASSERT_EQ(on.status, 0);
    ASSERT_NE(flag.pass_one ? off.povel1 : off.povel2, flag.pass_one ? on.povel1 : on.povel2) << flag.name;

    std::vector<std::string> fields = {"+1", "01", "1 ", "-0", "+0", "0 "};
    for (int value = -9; value <= 99; ++value) {
      char text[3];
      std::snprintf(text, sizeof text, "%2d", value);
      fields.emplace_back(text);
    }
    for (const std::string& field : fields) {
      SCOPED_TRACE(std::string(flag.name) + " \"" + field + "\"");
      const spme::MemoryRun run = run_with(field);
      const bool exactly_one = field == " 1" || field == "+1" || field == "01" || field == "1 ";
      const spme::MemoryRun& expected = exactly_one ? on : off;
      ASSERT_EQ(run.status, 0);
      ASSERT_EQ(run.povel1, expected.povel1);
      ASSERT_EQ(run.povel2, expected.povel2);
    }
  }
}

}  // namespace
}  // namespace spme::testing
