// Pass two through memory-backed units: the deck layout without records for
// empty sets, the listing of r^2 per set, the threshold and the phase.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <cmath>

#include "batch/run.hpp"
#include "pass_two/r_squared.hpp"

namespace {

const std::string empty_pass_one = " 0 0 0 0 0 0\n\n\n\n\n\n\n\n\n";

struct Orbit {
  int n, l, jh, mh;
};

std::string orbit_records(const std::vector<Orbit>& orbits) {
  std::ostringstream out;
  for (std::size_t i = 0; i < orbits.size(); ++i) {
    char group[16];
    std::snprintf(group, sizeof group, "  %2d%2d%2d%2d", orbits[i].n, orbits[i].l, orbits[i].jh, orbits[i].mh);
    out << group << ((i % 7 == 6 || i + 1 == orbits.size()) ? "\n" : "");
  }
  return out.str();
}

std::string header(std::vector<int> counts, int phase) {
  std::string text;
  counts.push_back(phase);
  for (int v : counts) {
    char field[8];
    std::snprintf(field, sizeof field, "%2d", v);
    text += field;
  }
  return text + "\n";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

spme::MemoryRun run_pass_two(const std::string& deck) {
  auto run = spme::run_in_memory(empty_pass_one, deck);
  EXPECT_EQ(run.diagnostic, "");
  return run;
}

TEST(PassTwo, EmptySetsHaveNoRecordsInTheDeckNorInTheListing) {
  const std::vector<Orbit> p = {{1, 1, 2, 2}, {1, 1, 2, 1}, {1, 1, 1, 1}};
  const std::vector<Orbit> s = {{1, 0, 1, 1}, {2, 0, 1, 1}};
  const auto run = run_pass_two(header({0, 3, 0, 2}, 0) + orbit_records(p) + orbit_records(s));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.povel2,
            " 1 1 0.250000D+01 2 1 0.250000D+01 2 2 0.250000D+01 3 1 0.250000D+01R  1\n"
            " 3 2 0.250000D+01 3 3 0.250000D+01 0 0 0.000000D+00 0 0 0.000000D+00R  0\n"
            " 1 1 0.150000D+01 2 1 0.122474D+01 2 2 0.350000D+01 0 0 0.000000D+00R  0\n");
  for (int negative : {-1, -9}) {
    const auto nothing = run_pass_two(header({0, negative, 0, 0}, 0));
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.povel2, "");
  }
}

TEST(PassTwo, EighthOrbitStartsASecondRecord) {
  std::vector<Orbit> orbits(8, Orbit{1, 0, 1, 1});
  orbits[7] = {3, 0, 1, 1};  // the eighth: 2s is coupled to 1s, 3s is not
  std::string deck = header({8, 0, 0, 0}, 0) + orbit_records(orbits);
  const auto run = run_pass_two(deck);
  ASSERT_EQ(run.status, 0);
  const auto lines = lines_of(run.povel2);
  // 28 pairs among the 1s states and the 3s diagonal: 29 entries, 8 records.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.back(), " 8 8 0.550000D+01 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0");
  // Without its second record the deck ends too early.
  deck.erase(deck.rfind("   3 0"));
  const auto cut = spme::run_in_memory(empty_pass_one, deck);
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.diagnostic, "spme: tamur.dat:3: end of file while a record was needed under (7(2X,4I2))\n");
}

TEST(PassTwo, RecordCountsAndCountersOfOneListing) {
  struct Case {
    int orbits;  // of the 1s state: every pair is listed
    std::vector<std::string> counters;
  };
  // 2 orbits: 3 entries; 3 orbits: 6; 4 orbits: 10.
  for (const Case& c : std::vector<Case>{{1, {"  0"}}, {2, {"  0"}}, {3, {"  1", "  0"}}, {4, {"  1", "  2", "  0"}}}) {
    const auto run =
        run_pass_two(header({c.orbits, 0, 0, 0}, 0) + orbit_records(std::vector<Orbit>(c.orbits, {1, 0, 1, 1})));
    std::vector<std::string> counters;
    for (const auto& line : lines_of(run.povel2)) counters.push_back(line.substr(69));
    EXPECT_EQ(counters, c.counters) << c.orbits << " orbits";
  }
}

// The entries of a listing as (row, column) -> value field text.
std::map<std::pair<int, int>, std::string> entries_of(const std::string& listing) {
  std::map<std::pair<int, int>, std::string> entries;
  for (const auto& line : lines_of(listing)) {
    for (std::size_t k = 0; k < 4; ++k) {
      const int row = std::stoi(line.substr(17 * k, 2));
      const int column = std::stoi(line.substr(17 * k + 2, 2));
      if (row != 0) entries[{row, column}] = line.substr(17 * k + 4, 13);
    }
  }
  return entries;
}

TEST(PassTwo, PhaseFlagFlipsOnlyOddDifferencesOfN) {
  // 0s, 1s, 1d and 2s: n = 1, 2, 2, 3.
  const std::vector<Orbit> orbits = {{1, 0, 1, 1}, {2, 0, 1, 1}, {2, 2, 3, 1}, {3, 0, 1, 1}};
  const std::string deck = orbit_records(orbits);
  const auto plain = run_pass_two(header({4, 0, 0, 0}, 0) + deck).povel2;
  for (int flag : {0, 2, -1}) EXPECT_EQ(run_pass_two(header({4, 0, 0, 0}, flag) + deck).povel2, plain);

  const auto unsigned_entries = entries_of(plain);
  const auto phased_entries = entries_of(run_pass_two(header({4, 0, 0, 0}, 1) + deck).povel2);
  ASSERT_EQ(unsigned_entries.size(), 8u);  // (3,1) and (4,1) differ by more than 2 quanta
  ASSERT_EQ(phased_entries.size(), unsigned_entries.size());
  for (const auto& [position, field] : unsigned_entries) {
    const auto [row, column] = position;
    const bool odd = (orbits[row - 1].n - orbits[column - 1].n) % 2 != 0;
    std::string expected = field;
    if (odd) expected[0] = '-';  // a positive r^2 element turns negative
    EXPECT_EQ(phased_entries.at(position), expected) << "element (" << row << "," << column << ")";
  }
}

TEST(PassTwo, OnlyNAndLMatter) {
  const std::vector<Orbit> a = {{1, 1, 2, 2}, {2, 1, 2, 1}};
  const std::vector<Orbit> b = {{1, 1, 7, -3}, {2, 1, 0, 9}};
  EXPECT_EQ(run_pass_two(header({2, 0, 0, 0}, 0) + orbit_records(a)).povel2,
            run_pass_two(header({2, 0, 0, 0}, 0) + orbit_records(b)).povel2);
}

TEST(PassTwo, SmallerSetShowsNothingOfAnEarlierLargerOne) {
  const std::vector<Orbit> large = {{1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}};
  const std::vector<Orbit> small = {{1, 1, 2, 2}};
  const auto run = run_pass_two(header({3, 1, 0, 0}, 0) + orbit_records(large) + orbit_records(small));
  const auto lines = lines_of(run.povel2);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " 1 1 0.250000D+01 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0");
}

}  // namespace

namespace spme {
namespace {

// The r^2 element pass two lists and the element engine's legacy R are one
// function: <n l|r^2|n' l'> with the radial phase (-1)^(n + n') when asked.
TEST(RSquaredElement, RadialIntegralAndItsPhase) {
  // <0s|r^2|0s> = 3/2 and <1s|r^2|0s> = -sqrt(3/2) (oscillator length 1).
  EXPECT_DOUBLE_EQ(r_squared_element({0, 0}, {0, 0}, false), 1.5);
  const double off = r_squared_element({1, 0}, {0, 0}, false);
  EXPECT_NEAR(std::abs(off), std::sqrt(1.5), 1e-14);
  EXPECT_EQ(r_squared_element({1, 0}, {0, 0}, true), -off);
  EXPECT_EQ(r_squared_element({1, 0}, {1, 0}, true), r_squared_element({1, 0}, {1, 0}, false));
}

}  // namespace
}  // namespace spme
