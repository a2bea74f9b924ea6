// spme compute with exact values, its default: every element is the exact
// library's correctly rounded value, an exact zero is not written (no
// quadrupole or r^2 element between orbits of opposite parity), and orbits
// that are not physical states are refused by name. (The thread counts:
// compute_command_test.)

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "exact/exact_elements.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

using Key = std::tuple<std::string, int, int>;  // operator, row, column

std::map<Key, double> elements(const std::string& csv) {
  std::map<Key, double> result;
  for (const auto& f : csv_rows(csv)) result[{f[1], std::stoi(f[2]), std::stoi(f[3])}] = std::stod(f[4]);
  return result;
}

double library_value(spme::exact::ExactElements& exact, const std::string& op, const spme::Orbit& row,
                     const spme::Orbit& column) {
  const auto q = exact.quadrupole(row, column, false);
  const auto s = exact.angular_spin(row, column, false);
  const std::map<std::string, double> values = {{"Y0", q.y0},
                                                {"Y1", q.y1},
                                                {"Y3", q.y3},
                                                {"Y2", q.y2},
                                                {"Y4", q.y4},
                                                {"JX", s.jx},
                                                {"JY", s.jy},
                                                {"SX", s.sx},
                                                {"SY", s.sy},
                                                {"SZ", s.sz},
                                                {"R", exact.r_squared(row, column, false)}};
  return values.at(op);
}

// Over every pair of a basis of both parities: the written elements are
// exactly the library's non-zero values (to the bit: the shortest decimal
// reads back as the same double), and legacy values differ from them only
// by the truncated pi, the logarithms of cleb and the elements between
// opposite parities.
TEST(ComputeExact, EveryElementIsTheLibrarysCorrectlyRoundedValue) {
  ScratchDir dir;
  // Every m of the shells 0s 0p 1s 0d 0f, as a basis file (n from 1, l, jh,
  // mh decreasing within each j): the decks may hold negative m too.
  std::string basis;
  for (const auto& [n, l] : std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {1, 2}, {1, 3}}) {
    for (int jh = l + 1; jh >= std::max(1, l); --jh)
      for (int mh = jh; mh >= 1 - jh; --mh)
        basis += std::to_string(n) + ' ' + std::to_string(l) + ' ' + std::to_string(jh) + ' ' + std::to_string(mh) +
                 '\n';
  }
  write_file(dir / "every_m.basis", basis);
  const auto exact_run = run_in_dir(dir.path(), "compute --file every_m.basis --threshold 0 --output out.csv");
  ASSERT_EQ(exact_run.status, 0) << exact_run.err;
  const auto legacy_run = run_in_dir(dir.path(), "compute --file every_m.basis --values legacy");
  ASSERT_EQ(legacy_run.status, 0) << legacy_run.err;
  const auto default_run = run_in_dir(dir.path(), "compute --file every_m.basis --values exact");
  EXPECT_EQ(default_run.out.empty(), false);

  std::vector<spme::Orbit> orbits;
  for (const auto& f : csv_rows(read_file(dir / "out.basis.csv"))) {
    orbits.push_back({std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5]), std::stoi(f[6])});
  }
  ASSERT_GT(orbits.size(), 20u);
  const std::map<Key, double> written = elements(read_file(dir / "out.csv"));
  spme::exact::ExactElements exact;
  std::size_t expected_count = 0;
  for (const std::string op : {"Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ", "R"}) {
    for (std::size_t i = 0; i < orbits.size(); ++i) {
      for (std::size_t k = 0; k <= i; ++k) {
        const double value = library_value(exact, op, orbits[i], orbits[k]);
        const auto found = written.find({op, static_cast<int>(i) + 1, static_cast<int>(k) + 1});
        if (value == 0.0) {
          EXPECT_EQ(found, written.end()) << op << ' ' << i + 1 << ' ' << k + 1 << ": an exact zero is written";
          continue;
        }
        ++expected_count;
        ASSERT_NE(found, written.end()) << op << ' ' << i + 1 << ' ' << k + 1;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(found->second), std::bit_cast<std::uint64_t>(value))
            << op << ' ' << i + 1 << ' ' << k + 1;
      }
    }
  }
  EXPECT_EQ(written.size(), expected_count);

  // The legacy values (default threshold) hold more quadrupole and r^2
  // elements: those between orbits of opposite parity.
  const std::map<Key, double> legacy = elements(legacy_run.out);
  int parity_only = 0;
  for (const auto& [key, value] : legacy) {
    const auto& [op, row, column] = key;
    const bool opposite =
        (orbits[static_cast<std::size_t>(row - 1)].l + orbits[static_cast<std::size_t>(column - 1)].l) % 2 != 0;
    if (opposite) {
      ++parity_only;
      EXPECT_TRUE(op[0] == 'Y' || op == "R") << op;
      EXPECT_EQ(written.count(key), 0u);
    } else {
      ASSERT_EQ(written.count(key), 1u) << op << ' ' << row << ' ' << column;
      EXPECT_NEAR(value, written.at(key), 1e-9 * std::abs(written.at(key)));
    }
  }
  EXPECT_GT(parity_only, 0);
}

// A deck with orbits that are not physical states: exact values refuse the
// first, naming the deck, its record and columns, the set and the orbit,
// and write nothing; legacy values compute it as the batch run does.
TEST(ComputeExact, RefusesOrbitsThatAreNotPhysicalStates) {
  ScratchDir dir;
  copy_decks(reference_runs / "nonphysical_1", dir.path());
  const auto refused = run_in_dir(dir.path(), "compute --deck . --output out.csv");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind("spme: tamu.dat:2:3: orbit 1 (", 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("no exact elements: "), std::string::npos) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_FALSE(fs::exists(dir / "out.csv"));
  EXPECT_FALSE(fs::exists(dir / "out.basis.csv"));
  const auto legacy = run_in_dir(dir.path(), "compute --deck . --values legacy --output out.csv");
  EXPECT_EQ(legacy.status, 0) << legacy.err;
}

TEST(ComputeExact, TheJsonSaysWhichValues) {
  ScratchDir dir;
  const auto exact = run_in_dir(dir.path(), "compute 0p --format json");
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_NE(exact.out.find("\"values\": \"exact\""), std::string::npos);
  const auto legacy = run_in_dir(dir.path(), "compute 0p --format json --values legacy");
  EXPECT_NE(legacy.out.find("\"values\": \"legacy\""), std::string::npos);
}

}  // namespace
}  // namespace spme::testing
