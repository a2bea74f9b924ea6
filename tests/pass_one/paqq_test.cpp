// Pass one as a whole, through memory-backed units: the layout of
// "povel1.dat" per set, the record counts that follow from the formats, and
// the listings that the flags switch.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run.hpp"
#include "records/listing.hpp"

namespace {

using spme::run_in_memory;

// A pass-one deck whose first set holds `n` copies of the s1/2 state with
// m = +1/2; sets 2 to 4 are empty. `tail` follows the last record the pass
// reads.
std::string s_shell_deck(int n, int spin_extent_flag = 0, const std::string& tail = "") {
  std::ostringstream deck;
  deck << (n < 10 ? " " : "") << n << " 0 0 0 0" << (spin_extent_flag < 10 ? " " : "") << spin_extent_flag << '\n';
  for (int i = 0; i < n; ++i) deck << "   1 0 1 1" << ((i % 7 == 6 || i == n - 1) ? "\n" : "");
  if (n <= 0) deck << '\n';
  for (int i = 0; i < n; ++i) deck << "   0.25000" << ((i % 7 == 6 || i == n - 1) ? "\n" : "");
  if (n <= 0) deck << '\n';
  deck << "\n\n\n\n\n\n" << tail;
  return deck.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool is_listing(const std::string& line) {
  return line.size() == 72 && line[68] >= 'J' && line[68] <= 'Y' && line[69] != ' ' && line[69] != '.';
}

// The sections of a set in "povel1.dat": echo, listings before the
// projection table, projection table, listings after it, orbit values.
struct SetLayout {
  int echo = 0;
  std::vector<std::string> labels_before;
  int projection = 0;
  std::vector<std::string> labels_after;
  int values = 0;
};

SetLayout first_set_layout(const std::vector<std::string>& lines) {
  SetLayout layout;
  std::size_t at = 0;
  for (; at < lines.size() && lines[at].find("/2 ") != std::string::npos; ++at) ++layout.echo;
  auto listings = [&](std::vector<std::string>& labels) {
    for (; at < lines.size() && is_listing(lines[at]); ++at)
      if (labels.empty() || labels.back() != lines[at].substr(68, 2)) labels.push_back(lines[at].substr(68, 2));
  };
  listings(layout.labels_before);
  for (; at < lines.size() && !is_listing(lines[at]) && lines[at].find("0.25") == std::string::npos; ++at)
    ++layout.projection;
  listings(layout.labels_after);
  for (; at < lines.size() && !lines[at].empty(); ++at) ++layout.values;
  return layout;
}

TEST(PassOne, RecordCountsFollowTheFormats) {
  struct Case {
    int n;
    int echo;
    int projection;
    int values;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 1, 1},
                                         {6, 1, 1, 1},
                                         {7, 1, 1, 2},
                                         {8, 2, 1, 2},
                                         {12, 2, 1, 2},
                                         {13, 2, 1, 3},
                                         {14, 2, 1, 3},
                                         {15, 3, 1, 3},
                                         {18, 3, 1, 3},
                                         {19, 3, 2, 4},
                                         {21, 3, 2, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.n << " orbits");
    // A record after the last one the pass reads is never looked at.
    const auto run = run_in_memory(s_shell_deck(c.n, 0, "not a record of this deck\n"), " 0 0 0 0 0\n");
    ASSERT_EQ(run.status, 0) << run.diagnostic;
    const auto lines = lines_of(run.povel1);
    const SetLayout layout = first_set_layout(lines);
    EXPECT_EQ(layout.echo, c.echo);
    EXPECT_EQ(layout.projection, c.projection);
    EXPECT_EQ(layout.values, c.values);
    EXPECT_EQ(layout.labels_before, (std::vector<std::string>{"JX", "JY"}));
    EXPECT_EQ(layout.labels_after, (std::vector<std::string>{"SX", "SY", "SZ"}));
    // Sets 2 to 4 are empty: three empty records each, after the first set.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 9, lines.end()), std::vector<std::string>(9, ""));
  }
}

TEST(PassOne, EmptySetsStillConsumeTheirRecordsAndWriteThreeEmptyOnes) {
  for (int count : {0, -3}) {
    // The ignored records of an empty set may hold anything that parses.
    std::string deck = " 0 0 0 0 0 0\n   1 0 1 1\n   0.25000\n\n\n\n\n\n\n";
    if (count < 0) deck.replace(0, 2, "-3");
    const auto run = run_in_memory(deck, " 0 0 0 0 0\n");
    EXPECT_EQ(run.status, 0) << run.diagnostic;
    EXPECT_EQ(run.povel1, std::string(12, '\n'));
  }
}

TEST(PassOne, SpinExtentFlagOneLeavesOutSyAndSz) {
  struct Case {
    int flag;
    std::vector<std::string> after;
  };
  for (const Case& c : std::vector<Case>{{0, {"SX", "SY", "SZ"}}, {1, {"SX"}}, {2, {"SX", "SY", "SZ"}}}) {
    const auto run = run_in_memory(s_shell_deck(3, c.flag), " 0 0 0 0 0\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(first_set_layout(lines_of(run.povel1)).labels_after, c.after) << "flag " << c.flag;
  }
}

TEST(PassOne, QuadrupoleListingsComeInTheOrderY0Y1Y3Y2Y4) {
  const std::string deck = " 3 0 0 0 0 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n   0.25000   0.50000   0.75000\n\n\n\n\n\n\n";
  const auto run = run_in_memory(deck, " 0 0 0 0 0\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(first_set_layout(lines_of(run.povel1)).labels_before,
            (std::vector<std::string>{"Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY"}));
}

TEST(PassOne, ListingsBeyondFourHundredElementsLoseNothing) {
  // 99 equal s1/2 states: Jx has 0.5 at every one of the 4950 pairs.
  const auto run = run_in_memory(s_shell_deck(99), " 0 0 0 0 0\n");
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> jx;
  for (const auto& line : lines_of(run.povel1))
    if (is_listing(line) && line.substr(68, 2) == "JX") jx.push_back(line);
  ASSERT_EQ(jx.size(), 1238u);  // ceil(4950 / 4)
  EXPECT_EQ(jx[98].substr(70), "99");
  EXPECT_EQ(jx[99].substr(70), "**");  // a counter too wide for its two columns
  EXPECT_EQ(jx.back(), "9998 0.500000E+009999 0.500000E+00 0 0 0.000000E+00 0 0 0.000000E+00JX 0");
}

TEST(Gathering, ThresholdIsStrictAndKeepsNaN) {
  const double below = std::nextafter(1e-10, 0.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {1e-10, below, -1e-10, -below, nan, 0.0};
  const auto entries =
      spme::gather_lower_triangle(3, 1e-10, [&](int i, int j) { return values[i * (i - 1) / 2 + j - 1]; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].row, 1);
  EXPECT_EQ(entries[0].column, 1);
  EXPECT_EQ(entries[1].row, 2);
  EXPECT_EQ(entries[1].column, 2);
  EXPECT_EQ(entries[1].value, -1e-10);
  EXPECT_EQ(entries[2].row, 3);
  EXPECT_EQ(entries[2].column, 2);
  EXPECT_TRUE(std::isnan(entries[2].value));
}

}  // namespace
