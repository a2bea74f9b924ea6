// Every element of the reference tables as the exact library rounds it: the
// correctly rounded double of the 50-digit reference, bit for bit, and +0.0
// for each exact zero. The tables come from scripts kept in the repository
// that share no code with the library: the closed forms of small bases
// (tests/exact/closed_forms.py) and the 50-digit reference of whole bases
// (tests/data/exact/).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exact/clebsch_gordan.hpp"
#include "exact/exact_elements.hpp"
#include "exact/radial.hpp"
#include "golden_tables.hpp"
#include "mpfr_reference.hpp"

namespace spme::exact {
namespace {

using test::bits_of;
using test::decimal_to_double;
using test::read_table;

const std::filesystem::path tables = std::filesystem::path(SPME_TEST_DATA) / "exact";

const std::map<std::string, BatchOperator> operators = {
    {"Y0", BatchOperator::y0}, {"Y1", BatchOperator::y1}, {"Y3", BatchOperator::y3}, {"Y2", BatchOperator::y2},
    {"Y4", BatchOperator::y4}, {"JX", BatchOperator::jx}, {"JY", BatchOperator::jy}, {"SX", BatchOperator::sx},
    {"SY", BatchOperator::sy}, {"SZ", BatchOperator::sz}, {"R", BatchOperator::r}};

// The element of `op` as the library returns it to the engine.
double element(ExactElements& exact, BatchOperator op, const Orbit& row, const Orbit& column, bool phase) {
  switch (op) {
    case BatchOperator::y0:
      return exact.quadrupole(row, column, phase).y0;
    case BatchOperator::y1:
      return exact.quadrupole(row, column, phase).y1;
    case BatchOperator::y3:
      return exact.quadrupole(row, column, phase).y3;
    case BatchOperator::y2:
      return exact.quadrupole(row, column, phase).y2;
    case BatchOperator::y4:
      return exact.quadrupole(row, column, phase).y4;
    case BatchOperator::jx:
      return exact.angular_spin(row, column, false).jx;
    case BatchOperator::jy:
      return exact.angular_spin(row, column, false).jy;
    case BatchOperator::sx:
      return exact.angular_spin(row, column, false).sx;
    case BatchOperator::sy:
      return exact.angular_spin(row, column, false).sy;
    case BatchOperator::sz:
      return exact.angular_spin(row, column, false).sz;
    case BatchOperator::r:
      return exact.r_squared(row, column, phase);
  }
  return 0.0;
}

// What a table covers, so that a test fails when a table lost its breadth.
struct Coverage {
  std::map<std::string, int> nonzero;
  std::map<std::string, int> zero;
  int phases = 0;           // bit 0: phase flag 0 seen, bit 1: flag 1
  int opposite_parity = 0;  // quadrupole or R lines between opposite parities
};

Coverage check_elements(const std::filesystem::path& path, RoundingPaths paths = RoundingPaths::fast_then_slow) {
  Coverage coverage;
  ExactElements exact(paths);
  int lines = 0;
  for (const auto& f : read_table(path)) {
    if (f.size() != 11) {
      ADD_FAILURE() << path << ": a line of " << f.size() << " fields";
      continue;
    }
    ++lines;
    const auto found = operators.find(f[0]);
    if (found == operators.end()) {
      ADD_FAILURE() << path << ": unknown label " << f[0];
      continue;
    }
    const bool phase = f[1] == "1";
    const Orbit row{std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5])};
    const Orbit column{std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9])};
    const double value = element(exact, found->second, row, column, phase);
    const bool zero = f[10] == "0";
    const double expected = zero ? 0.0 : decimal_to_double(f[10]);
    EXPECT_EQ(bits_of(value), bits_of(expected))
        << path.filename() << ": " << f[0] << " phase " << f[1] << " row " << f[2] << ' ' << f[3] << ' ' << f[4] << ' '
        << f[5] << " column " << f[6] << ' ' << f[7] << ' ' << f[8] << ' ' << f[9] << ": " << value << " for " << f[10];
    (zero ? coverage.zero : coverage.nonzero)[f[0]] += 1;
    coverage.phases |= phase ? 2 : 1;
    const bool quadrupole_or_r = f[0][0] == 'Y' || f[0] == "R";
    if (quadrupole_or_r && (row.l + column.l) % 2 != 0) ++coverage.opposite_parity;
  }
  EXPECT_GT(lines, 0) << path;
  if (paths == RoundingPaths::fast_then_slow) {
    EXPECT_EQ(exact.counts().slow, 0u) << path << ": the slow path was needed";
    EXPECT_GT(exact.counts().fast, 0u);
  } else {
    EXPECT_EQ(exact.counts().fast, 0u);
    EXPECT_GT(exact.counts().slow, 0u);
  }
  return coverage;
}

void expect_full_coverage(const Coverage& c) {
  for (const auto& [label, op] : operators) {
    EXPECT_GT(c.nonzero.count(label) ? c.nonzero.at(label) : 0, 0) << "no non-zero " << label;
  }
  EXPECT_EQ(c.phases, 3) << "both phase flags";
  EXPECT_GT(c.opposite_parity, 0) << "pairs of opposite parity";
}

TEST(ReferenceTables, ClosedFormsOfSmallBases) {
  SPME_REQUIRE_MPFR();
  expect_full_coverage(check_elements(tables / "closed_forms.tsv"));
}

// The 50-digit reference of whole bases, when the data folder has it.
bool have_reference(const char* name) { return std::filesystem::exists(tables / name); }

#define SPME_REQUIRE_TABLE(name)                                         \
  do {                                                                   \
    if (!have_reference(name)) {                                         \
      if (test::all_required()) FAIL() << "missing " << (tables / name); \
      GTEST_SKIP() << "no reference table " << (tables / name);          \
    }                                                                    \
  } while (false)

TEST(ReferenceTables, ElementsOfWholeBases) {
  SPME_REQUIRE_MPFR();
  SPME_REQUIRE_TABLE("elements.tsv");
  expect_full_coverage(check_elements(tables / "elements.tsv"));
}

// The slow path alone, which the program takes only where the fast one
// cannot decide, on every element: the same bits.
TEST(ReferenceTables, ElementsOfWholeBasesBySlowPathAlone) {
  SPME_REQUIRE_MPFR();
  SPME_REQUIRE_TABLE("elements.tsv");
  check_elements(tables / "closed_forms.tsv", RoundingPaths::slow_only);
  check_elements(tables / "elements.tsv", RoundingPaths::slow_only);
}

TEST(ReferenceTables, ClebschGordanCoefficients) {
  SPME_REQUIRE_MPFR();
  SPME_REQUIRE_TABLE("cleb.tsv");
  int lines = 0;
  for (const auto& f : read_table(tables / "cleb.tsv")) {
    ASSERT_EQ(f.size(), 7u);
    ++lines;
    const Surd cg = clebsch_gordan(std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]),
                                   std::stoi(f[5]));
    const double expected = f[6] == "0" ? 0.0 : decimal_to_double(f[6]);
    EXPECT_EQ(bits_of(nearest_double(ExactNumber{cg, false})), bits_of(expected))
        << f[0] << ' ' << f[1] << ' ' << f[2] << ' ' << f[3] << ' ' << f[4] << ' ' << f[5];
  }
  EXPECT_GT(lines, 0);
}

TEST(ReferenceTables, RadialIntegrals) {
  SPME_REQUIRE_MPFR();
  SPME_REQUIRE_TABLE("radial.tsv");
  int lines = 0;
  for (const auto& f : read_table(tables / "radial.tsv")) {
    ASSERT_EQ(f.size(), 5u);
    ++lines;
    const Surd r = radial_r2(std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]));
    const double expected = f[4] == "0" ? 0.0 : decimal_to_double(f[4]);
    EXPECT_EQ(bits_of(nearest_double(ExactNumber{r, false})), bits_of(expected))
        << f[0] << ' ' << f[1] << ' ' << f[2] << ' ' << f[3];
  }
  EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace spme::exact
