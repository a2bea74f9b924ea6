// Reading listing files back: the entries of every listing land in their
// set under their label, and a file that departs from the writer's layout is
// refused with the record, the columns and what is wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run.hpp"
#include "records/listing_reader.hpp"
#include "records/record_error.hpp"
#include "records/units.hpp"

namespace {

using spme::ListingFile;
using spme::ListingShape;

// The p shell of one l = 1 oscillator state, listed with mh decreasing, in
// set 1 of both decks; the other sets are empty.
const std::string tamu = " 3 0 0 0 0 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n   0.25000   0.50000   0.75000\n\n\n\n\n\n\n";
// The shape has to agree with both decks: three orbits in set 1 and none in sets 2 to 4. With
// sx_only false, SY and SZ are expected after SX; the SpinListingTheDeckLeavesOut case reads the
// same file with sx_only true and is refused at SY.
const std::string tamur = " 3 0 0 0 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n";
const ListingShape shape{.counts = {3, 0, 0, 0}, .sx_only = false};

// Both passes run once, on first use, and the result is kept in a function-local static. Every
// test then reads the same povel1 and povel2 texts, and each malformed case edits its own copy of
// them.
const spme::MemoryRun& run() {
  static const spme::MemoryRun result = spme::run_in_memory(tamu, tamur);
  return result;
}

// getline drops each line feed and still keeps a last line that has none. So text_of(lines_of(t))
// gives back t whenever t ends in a line feed, which the run's files do.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// Reads `text` as povel1.dat (or povel2.dat) on unit 2.
ListingFile read(const std::string& text, bool pass_one, const ListingShape& with = shape) {
  // The unit is opened under the file name that the diagnostics quote, as in "povel1.dat:10". It
  // is closed on both the returning and the throwing path, so unit 2 is not left open for the next
  // read.
  spme::units().open_input(2, spme::InputUnit::from_memory(pass_one ? "povel1.dat" : "povel2.dat", text));
  try {
    ListingFile file = pass_one ? spme::read_pass_one_listings(2, with) : spme::read_pass_two_listings(2, with);
    spme::units().close(2);
    return file;
  } catch (...) {
    spme::units().close(2);
    throw;
  }
}

// The diagnostic of reading `text`, or an empty string when it reads.
std::string read_failure(const std::string& text, bool pass_one, const ListingShape& with = shape) {
  // Only RecordError is turned into a string. Any other exception escapes and fails the test
  // instead of being compared as a diagnostic.
  try {
    read(text, pass_one, with);
    return {};
  } catch (const spme::RecordError& failure) {
    return failure.what();
  }
}

// first_record counts records from 1. The orbit echo, the seven one-record listings Y0 to JY and
// the projection table fill records 1 to 9, so SX begins on record 10.
TEST(ListingReader, ReadsEveryListingOfTheRunIntoItsSet) {
  const ListingFile one = read(run().povel1, true);
  ASSERT_EQ(one[0].listings.size(), 10u);
  std::vector<std::string> labels;
  for (const auto& listing : one[0].listings) labels.push_back(listing.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ"}));
  const auto& jx = one[0].listings[5].entries;
  ASSERT_EQ(jx.size(), 3u);
  EXPECT_EQ(jx[0].row, 2);
  EXPECT_EQ(jx[0].column, 1);
  EXPECT_DOUBLE_EQ(jx[0].value, 0.866025);
  EXPECT_DOUBLE_EQ(jx[1].value, -1.0);
  EXPECT_DOUBLE_EQ(jx[2].value, 0.5);
  // SX takes a full record and a final one; it starts after the projection table.
  EXPECT_EQ(one[0].listings[7].entries.size(), 5u);
  EXPECT_EQ(one[0].listings[7].first_record, 10);
  // Sets 2 to 4 have no orbits in the deck, so their listing vectors stay empty rather than
  // holding empty listings.
  for (int s = 1; s < 4; ++s) EXPECT_TRUE(one[static_cast<std::size_t>(s)].listings.empty());

  // Pass two lists only R. Its six entries are the lower triangle of the three orbits, 3·4/2, and
  // the last one is (3, 3).
  const ListingFile two = read(run().povel2, false);
  ASSERT_EQ(two[0].listings.size(), 1u);
  EXPECT_EQ(two[0].listings[0].label, "R");
  EXPECT_EQ(two[0].listings[0].entries.size(), 6u);
  EXPECT_DOUBLE_EQ(two[0].listings[0].entries[5].value, 2.5);
}

TEST(ListingReader, AcceptsValuesThatAreNotFiniteAndMessagesOfTheGammaFunction) {
  std::vector<std::string> lines = lines_of(run().povel1);
  lines[6].replace(4, 13, "          NaN");
  lines[6].replace(21, 13, "    -Infinity");
  lines.insert(lines.begin() + 1, {" ARGUMENT IS NOT PROPER.  X =    0.00000", "", ""});
  const ListingFile file = read(text_of(lines), true);
  const auto& jx = file[0].listings[5].entries;
  EXPECT_TRUE(std::isnan(jx[0].value));
  EXPECT_EQ(jx[1].value, -INFINITY);
}

// The pass-two deck puts three orbits in set 2 and one in set 4. Reading with those counts gives
// set 2 its six-entry R listing and set 4 a single entry, the 1×1 triangle, while sets 1 and 3
// stay empty.
TEST(ListingReader, ListingsOfPassTwoGoToTheSetsWithOrbitsInOrder) {
  const std::string deck = " 0 3 0 1 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n   1 0 1 1\n";
  const spme::MemoryRun both = spme::run_in_memory(tamu, deck);
  ASSERT_EQ(both.status, 0);
  const ListingFile file = read(both.povel2, false, {.counts = {0, 3, 0, 1}});
  EXPECT_TRUE(file[0].listings.empty());
  EXPECT_EQ(file[1].listings.at(0).entries.size(), 6u);
  EXPECT_TRUE(file[2].listings.empty());
  EXPECT_EQ(file[3].listings.at(0).entries.size(), 1u);
  EXPECT_EQ(file[3].orbit_count, 1);
}

// Each case is a named edit of the run's lines and the exact diagnostic expected. It also says
// which pass's file to edit and the shape to read it with; by default that is pass one and the
// shared shape.
struct Malformed {
  const char* name;
  std::function<void(std::vector<std::string>&)> change;
  const char* diagnostic;
  bool pass_one = true;
  ListingShape with = shape;
};

// Lets gtest print a failing parameter by its name instead of dumping the bytes of the struct.
void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }

// Changes entry k (from 0) of a listing record to `text`, 17 columns.
auto entry(std::size_t line, std::size_t k, const char* text) {
  // One entry is 17 columns, 2I2 plus E13.6. Entry k therefore starts at offset 17k; entry 3, for
  // example, covers columns 52–68, as the fill-entry diagnostics report.
  return [=](std::vector<std::string>& lines) { lines[line].replace(17 * k, 17, text); };
}

// In pass one the label sits in columns 69–70 and the counter in 71–72 (offset 70). In pass two
// the one-column label leaves columns 70–72 for the counter (offset 69).
const std::vector<Malformed>& malformed_cases() {
  static const std::vector<Malformed> cases = {
      {"WrongCounter", [](auto& l) { l[9].replace(70, 2, " 2"); },
       "povel1.dat:10: columns 71-72: listing SX of set 1: record counter 2 where 1 (or 0 on the final record) "
       "was expected"},
      {"AsterisksWhereTheCounterFits", [](auto& l) { l[9].replace(70, 2, "**"); },
       "povel1.dat:10: columns 71-72: listing SX of set 1: record counter of asterisks where 1 (or 0 on the final "
       "record) was expected"},
      {"FinalRecordTooEarly", [](auto& l) { l[9].replace(70, 2, " 0"); },
       "povel1.dat:11: columns 69-70: listing SX of set 1 out of its place in the order Y0 Y1 Y3 Y2 Y4 JX JY, "
       "projection table, SX SY SZ (SY and SZ only when the deck keeps them)"},
      {"FinalRecordMissing", [](auto& l) { l.erase(l.begin() + 10); },
       "povel1.dat:11: columns 69-70: listing SX of set 1 ends without its final record: the next is labelled "
       "\"SY\""},
      {"LabelsOutOfOrder", [](auto& l) { std::swap(l[2], l[3]); },
       "povel1.dat:4: columns 69-70: listing Y1 of set 1 out of its place in the order Y0 Y1 Y3 Y2 Y4 JX JY, "
       "projection table, SX SY SZ (SY and SZ only when the deck keeps them)"},
      {"SpinListingTheDeckLeavesOut",
       [](auto&) {},
       "povel1.dat:12: columns 69-70: listing SY of set 1 out of its place in the order Y0 Y1 Y3 Y2 Y4 JX JY, "
       "projection table, SX SY SZ (SY and SZ only when the deck keeps them)",
       true,
       {.counts = {3, 0, 0, 0}, .sx_only = true}},
      {"FillEntryInAFullRecord", entry(9, 3, " 0 0 0.000000E+00"),
       "povel1.dat:10: columns 52-68: listing SX of set 1: fill entry in a record that is not final"},
      {"FillEntryWithAValue", entry(1, 3, " 0 0 0.100000E+01"),
       "povel1.dat:2: columns 52-68: listing Y0 of set 1: fill entry whose value is not 0.0"},
      {"FillEntryOfNegativeZero", entry(1, 3, " 0 0-0.000000E+00"),
       "povel1.dat:2: columns 52-68: listing Y0 of set 1: fill entry whose value is not 0.0"},
      {"FinalRecordWithoutAnEntry", entry(13, 0, " 0 0 0.000000E+00"),
       "povel1.dat:14: columns 1-17: listing SZ of set 1: final record without an entry"},
      {"EntryAfterAFillEntry", entry(4, 3, " 3 3 0.100000E+00"),
       "povel1.dat:5: columns 52-68: listing Y2 of set 1: entry after a fill entry"},
      {"EntryAboveTheDiagonal", entry(1, 0, " 1 2-0.315392E+00"),
       "povel1.dat:2: columns 1-17: listing Y0 of set 1: entry (1, 2) lies outside the lower triangle of 3 "
       "orbits"},
      {"EntryBeyondTheSet", entry(1, 2, " 4 2 0.446031E+00"),
       "povel1.dat:2: columns 35-51: listing Y0 of set 1: entry (4, 2) lies outside the lower triangle of 3 "
       "orbits"},
      {"EntriesOutOfOrder", [](auto& l) { l[1] = l[1].substr(17, 17) + l[1].substr(0, 17) + l[1].substr(34); },
       "povel1.dat:2: columns 18-34: listing Y0 of set 1: entry (1, 1) does not follow (2, 2) in row-major order"},
      {"MalformedValue", [](auto& l) { l[6].replace(4, 13, " 0.86x025E+00"); },
       "povel1.dat:7: columns 5-17: malformed real field \" 0.86x025E+00\" under (4(2I2,E13.6),A2,I2)"},
      {"ShortListingRecord", [](auto& l) { l[1].resize(70); },
       "povel1.dat:2: listing Y0 of set 1: record of 70 columns where 72 were expected"},
      {"ShortEchoRecord", [](auto& l) { l[0].resize(29); },
       "povel1.dat:1: the orbit echo of set 1: record of 29 columns where 30 were expected"},
      {"ProjectionTableMissing", [](auto& l) { l.erase(l.begin() + 8); },
       "povel1.dat:9: columns 69-70: listing SX of set 1 out of its place in the order Y0 Y1 Y3 Y2 Y4 JX JY, "
       "projection table, SX SY SZ (SY and SZ only when the deck keeps them)"},
      {"ProjectionRecordTooLong", [](auto& l) { l[8] += " 0.5"; },
       "povel1.dat:9: the projection table of set 1: record of 16 columns where 12 were expected"},
      {"GammaMessageWithoutItsEmptyRecords",
       [](auto& l) {
         // Only one empty record follows the message here. Record 4, which now holds the Y0
         // record, stands where the second empty record was expected.
         l.insert(l.begin() + 1, {" ARGUMENT IS NOT PROPER.  X =    0.00000", ""});
       },
       "povel1.dat:4: the message of the Gamma function is not followed by two empty records"},
      {"RecordAfterTheEnd", [](auto& l) { l.push_back("more"); },
       "povel1.dat:25: record after the orbit values of set 4"},
      {"FileEndsEarly", [](auto& l) { l.pop_back(); },
       "povel1.dat:24: end of file while a record was needed for the orbit values of set 4"},
      {"PassTwoFinalRecordMissing", [](auto& l) { l.pop_back(); },
       "povel2.dat:2: end of file while a record was needed for listing R of set 1, which has no final record", false},
      {"PassTwoCounterOfThreeColumns", [](auto& l) { l[0].replace(69, 3, " 12"); },
       "povel2.dat:1: columns 70-72: listing R of set 1: record counter 12 where 1 (or 0 on the final record) "
       "was expected",
       false},
      {"PassTwoListingForASetWithoutOrbits",
       [](auto&) {},
       "povel2.dat:1: record after the listings of the sets with orbits",
       false,
       {.counts = {0, 0, 0, 0}}},
  };
  return cases;
}

class MalformedListing : public ::testing::TestWithParam<Malformed> {};

// Each case edits a fresh copy of the lines, so the edits never add up across cases, and the whole
// diagnostic text is compared.
TEST_P(MalformedListing, IsRefusedWithRecordColumnsAndReason) {
  const Malformed& m = GetParam();
  std::vector<std::string> lines = lines_of(m.pass_one ? run().povel1 : run().povel2);
  m.change(lines);
  EXPECT_EQ(read_failure(text_of(lines), m.pass_one, m.with), m.diagnostic);
}

// The name generator uses each case's name, so every name must be unique and made only of letters
// and digits for gtest to accept it.
INSTANTIATE_TEST_SUITE_P(Changes, MalformedListing, ::testing::ValuesIn(malformed_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
