// Reference decks cut after each of their records. The run must stop at the
// first record that is missing, name the deck, the record and the format
// that needed it, and leave in each listing file exactly what the complete
// run had written before it needed that record: a whole-record prefix of the
// complete listing, found here from the layout of the files rather than from
// the program.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

using Counts = std::array<int, 4>;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string first_lines(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += lines[i] + "\n";
  return text;
}

int records_for(int n, int per_record) { return n <= 0 ? 1 : (n + per_record - 1) / per_record; }

// One record of a deck: the format that reads it, and where the listing
// file stands, in lines, when the pass asks for it.
struct DeckRecord {
  std::string format;
  std::size_t listing_lines_before;
};

// ---------------------------------------------------------------- pass one

// Where each set's part of "povel1.dat" ends, and how many lines of orbit
// values close it. A set writes its echo, the listings Y0 Y1 Y3 Y2 Y4 JX JY,
// the projection table, the listings SX SY SZ and its orbit values.
struct SetPart {
  std::size_t end;
  std::size_t value_lines;
};

bool is_listing_record(const std::string& line, std::initializer_list<const char*> labels) {
  if (line.size() != 72) return false;
  for (const char* label : labels)
    if (line.compare(68, 2, label) == 0) return true;
  return false;
}

std::vector<SetPart> pass_one_parts(const std::vector<std::string>& povel1, const Counts& counts) {
  std::vector<SetPart> parts;
  std::size_t at = 0;
  for (int n : counts) {
    at += static_cast<std::size_t>(records_for(n, 7));  // echo
    while (at < povel1.size() && is_listing_record(povel1[at], {"Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY"})) ++at;
    at += static_cast<std::size_t>(records_for(n, 18));  // projection table
    while (at < povel1.size() && is_listing_record(povel1[at], {"SX", "SY", "SZ"})) ++at;
    const auto value_lines = static_cast<std::size_t>(records_for(n, 6));
    at += value_lines;
    parts.push_back({at, value_lines});
  }
  EXPECT_EQ(at, povel1.size()) << "the layout does not account for every line of povel1.dat";
  return parts;
}

// The header, then per set its orbit records and its orbit-value records
// (one of each for an empty set). The orbit records of a set are one read:
// nothing of the set is written before all of them are in; its echo,
// listings and projection table are written before its values are read.
std::vector<DeckRecord> pass_one_deck(const Counts& counts, const std::vector<SetPart>& parts) {
  std::vector<DeckRecord> deck{{"(6I2)", 0}};
  for (std::size_t set = 0; set < counts.size(); ++set) {
    const std::size_t before_set = set == 0 ? 0 : parts[set - 1].end;
    const int records = records_for(counts[set], 7);
    for (int r = 0; r < records; ++r) deck.push_back({"(7(2X,4I2))", before_set});
    for (int r = 0; r < records; ++r) deck.push_back({"(7F10.5)", parts[set].end - parts[set].value_lines});
  }
  return deck;
}

// ---------------------------------------------------------------- pass two

// The header, then the orbit records of every set that is not empty. Each
// such set of these decks has a listing that ends in the one record whose
// counter is 0, written once all of the set's orbits are in.
std::vector<DeckRecord> pass_two_deck(const Counts& counts, const std::vector<std::string>& povel2) {
  std::vector<DeckRecord> deck{{"(5I2)", 0}};
  std::size_t at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    for (int r = 0; r < records_for(n, 7); ++r) deck.push_back({"(7(2X,4I2))", at});
    while (at < povel2.size() && povel2[at].compare(69, 3, "  0") != 0) ++at;
    ++at;  // the final record
  }
  EXPECT_EQ(at, povel2.size()) << "the layout does not account for every line of povel2.dat";
  return deck;
}

// ---------------------------------------------------------------- the runs

struct Reference {
  const char* folder;
  Counts pass_one;  // the set counts of each deck's header
  Counts pass_two;
};

void PrintTo(const Reference& reference, std::ostream* out) { *out << reference.folder; }

class TruncatedDeck : public ::testing::TestWithParam<Reference> {
 protected:
  fs::path folder() const { return reference_runs / GetParam().folder; }
};

TEST_P(TruncatedDeck, PassOneStopsAtTheMissingRecordAndKeepsWhatCameBefore) {
  const std::vector<std::string> deck = lines_of(read_file(folder() / "tamu.dat"));
  const std::string complete = read_file(folder() / "povel1.dat");
  const std::vector<std::string> povel1 = lines_of(complete);
  const std::vector<DeckRecord> layout =
      pass_one_deck(GetParam().pass_one, pass_one_parts(povel1, GetParam().pass_one));
  ASSERT_EQ(layout.size(), deck.size()) << "the deck holds exactly the records the pass reads";

  for (std::size_t kept = 0; kept < deck.size(); ++kept) {
    SCOPED_TRACE("first " + std::to_string(kept) + " records kept");
    ScratchDir dir;
    write_file(dir / "tamu.dat", first_lines(deck, kept));
    fs::copy_file(folder() / "tamur.dat", dir / "tamur.dat");
    const auto result = run_in_dir(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "spme: tamu.dat:" + std::to_string(kept + 1) +
                              ": end of file while a record was needed under " + layout[kept].format + "\n");
    EXPECT_EQ(read_file(dir / "povel1.dat"), first_lines(povel1, layout[kept].listing_lines_before));
    EXPECT_FALSE(fs::exists(dir / "povel2.dat"));
  }
}

TEST_P(TruncatedDeck, PassTwoStopsAtTheMissingRecordAndKeepsWhatCameBefore) {
  const std::vector<std::string> deck = lines_of(read_file(folder() / "tamur.dat"));
  const std::vector<std::string> povel2 = lines_of(read_file(folder() / "povel2.dat"));
  const std::vector<DeckRecord> layout = pass_two_deck(GetParam().pass_two, povel2);
  ASSERT_LE(layout.size(), deck.size());

  for (std::size_t kept = 0; kept < layout.size(); ++kept) {
    SCOPED_TRACE("first " + std::to_string(kept) + " records kept");
    ScratchDir dir;
    fs::copy_file(folder() / "tamu.dat", dir / "tamu.dat");
    write_file(dir / "tamur.dat", first_lines(deck, kept));
    const auto result = run_in_dir(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "spme: tamur.dat:" + std::to_string(kept + 1) +
                              ": end of file while a record was needed under " + layout[kept].format + "\n");
    EXPECT_EQ(read_file(dir / "povel1.dat"), read_file(folder() / "povel1.dat"));
    EXPECT_EQ(read_file(dir / "povel2.dat"), first_lines(povel2, layout[kept].listing_lines_before));
  }
}

// Sets split over several records, empty sets between full ones, a negative
// count, and the spin-extent flag.
INSTANTIATE_TEST_SUITE_P(References, TruncatedDeck,
                         ::testing::Values(Reference{"eight_orbits", {8, 0, 0, 0}, {8, 0, 0, 0}},
                                           Reference{"counts_0_3_0_2", {0, 3, 0, 2}, {0, 3, 0, 2}},
                                           Reference{"spin_extent_on", {9, 6, 0, 3}, {9, 0, 0, 0}},
                                           Reference{"physical_2", {15, 2, -6, 28}, {0, 21, 1, 3}}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace spme::testing
