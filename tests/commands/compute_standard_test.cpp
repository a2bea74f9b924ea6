// spme compute with the standard operators, as a user runs it: what goes
// together and what is refused (one diagnostic, status 1, nothing written),
// and the shapes of the m- and j-scheme outputs. The values themselves are
// checked against the independent reference in tests/exact and
// tests/output.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

struct Refusal {
  const char* name;
  const char* arguments;
  const char* diagnostic;  // the first line of the error stream starts so
};

class ComputeStandardRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ComputeStandardRefuses, WithOneDiagnosticAndNothingWritten) {
  const Refusal& c = GetParam();
  ScratchDir dir;
  const auto result = run_in_dir(dir.path(), std::string("compute ") + c.arguments + " -o out.csv");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind(c.diagnostic, 0), 0u) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeStandardRefuses,
    ::testing::Values(
        Refusal{"unknown_operator", "0p --ops r^2Q_2",
                "spme: compute: --ops: unknown operator \"r^2Q_2\"; did you mean r^2Y_2 or r^2C_2?"},
        Refusal{"case_decides", "0p --ops jx", "spme: compute: --ops: operator \"jx\" is JX or Jx, by case"},
        Refusal{"twice_by_case", "0p --ops Y2,y2", "spme: compute: --ops: y2 named twice"},
        Refusal{"rank_beyond", "0p --ops Y_13", "spme: compute: --ops: the rank of \"Y_13\" is above 12"},
        Refusal{"power_beyond", "0p --ops r^14", "spme: compute: --ops: the radial power of \"r^14\" is above 12"},
        Refusal{"standard_twice", "0p --ops J,J", "spme: compute: --ops: J named twice"},
        Refusal{"both_kinds", "0p --ops Y0,r^2Y_2", "spme: compute: --ops: the batch run's operators"},
        Refusal{"standard_in_half_basis", "0p --ops J --scheme half",
                "spme: compute: the standard operators have no half-basis: --scheme m or j"},
        Refusal{"batch_in_m_scheme", "0p --ops Y0 --scheme m",
                "spme: compute: --scheme m and j compute the standard operators"},
        Refusal{"batch_by_default_in_j_scheme", "0p --scheme j",
                "spme: compute: --scheme m and j compute the standard operators"},
        Refusal{"cartesian_in_j_scheme", "0p --ops iLy --scheme j",
                "spme: compute: iLy is no spherical tensor and has no reduced elements: --scheme m, or --ops L"},
        Refusal{"convention_in_m_scheme", "0p --ops J --convention clebsch",
                "spme: compute: --convention applies to the j-scheme"},
        Refusal{"convention_with_batch", "0p --convention edmonds", "spme: compute: --convention applies"},
        Refusal{"radial_phase_with_batch", "0p --radial-phase infinity",
                "spme: compute: --radial-phase applies to the standard operators"},
        Refusal{"length_with_batch", "0p --length 2", "spme: compute: --length applies to the standard operators"},
        Refusal{"length_not_positive", "0p --ops r^2 --length -1", "spme: compute: --length takes"},
        Refusal{"length_not_a_number", "0p --ops r^2 --length 1fm", "spme: compute: --length"},
        Refusal{"bad_scheme", "0p --ops J --scheme k", "spme: compute: --scheme takes half, m or j"},
        Refusal{"bad_radial_phase", "0p --ops r^2 --radial-phase outside",
                "spme: compute: --radial-phase takes origin or infinity"},
        Refusal{"legacy_values", "0p --ops J --values legacy",
                "spme: compute: --values legacy is the batch run's arithmetic"},
        Refusal{"standard_from_a_deck", "--deck . --ops J", "spme: compute: --deck computes the batch run's"},
        Refusal{"batch_phase_flag", "0p --ops J --phase", "spme: compute: --phase and --spin-extent belong"},
        Refusal{"projections_in_j_scheme", "0p --ops J --scheme j --projections all",
                "spme: compute: --projections applies to the m-scheme"}),
    [](const auto& info) { return std::string(info.param.name); });

// (operator, mu, row, column) -> value text, from CSV under the standard
// header.
using Elements = std::map<std::tuple<std::string, std::string, int, int>, std::string>;

Elements read_elements(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "set,operator,mu,row,column,value");
  Elements elements;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (line.ends_with(",")) f.emplace_back();
    EXPECT_EQ(f.size(), 6u) << line;
    if (f.size() != 6) continue;
    const auto [at, added] = elements.emplace(std::tuple(f[1], f[2], std::stoi(f[3]), std::stoi(f[4])), f[5]);
    EXPECT_TRUE(added) << "twice: " << line;
  }
  return elements;
}

// 0p in the m-scheme has every m: 3/2 1/2 -1/2 -3/2 of 0p3/2, then 1/2 -1/2
// of 0p1/2. J_z is m on the diagonal; J+ one step above it; the components
// of r^2Y_2 fill both triangles; a scalar has no mu.
TEST(ComputeStandard, TheMSchemeHasEveryStateAndBothTriangles) {
  ScratchDir dir;
  const auto result = run_in_dir(dir.path(), "compute 0p --ops Jz,J+,r^2Y_2,r^2");
  ASSERT_EQ(result.status, 0) << result.err;
  const Elements e = read_elements(result.out);
  const std::vector<std::pair<int, const char*>> jz = {{1, "1.5"},  {2, "0.5"}, {3, "-0.5"},
                                                       {4, "-1.5"}, {5, "0.5"}, {6, "-0.5"}};
  for (const auto& [state, m] : jz) EXPECT_EQ(e.at({"Jz", "", state, state}), m) << state;
  // <3/2 3/2|J+|3/2 1/2> = sqrt(3); nothing below the diagonal.
  EXPECT_EQ(e.at({"J+", "", 1, 2}), "1.7320508075688772");
  EXPECT_EQ(e.count({"J+", "", 2, 1}), 0u);
  // r^2Y_2 with mu = +1 and -1: an element and its partner across the
  // diagonal, related by the adjoint, T_mu^dagger = (-1)^mu T_-mu.
  std::size_t upper = 0;
  std::size_t lower = 0;
  for (const auto& [key, value] : e) {
    const auto& [op, mu, row, column] = key;
    if (op != "r^2Y_2") continue;
    (row < column ? upper : lower) += 1;
    if (mu == "1") {
      const auto partner = e.find({op, "-1", column, row});
      ASSERT_NE(partner, e.end()) << row << ',' << column;
      EXPECT_EQ(std::stod(partner->second), -std::stod(value));
    }
  }
  EXPECT_GT(upper, 0u);
  EXPECT_GT(lower, 0u);
  // r^2 within 0p: 5/2 on the diagonal only.
  for (int state = 1; state <= 6; ++state) EXPECT_EQ(e.at({"r^2", "", state, state}), "2.5");
  EXPECT_EQ(e.count({"r^2", "", 1, 2}), 0u);
}

// The j-scheme: one orbital per n l j, Edmonds' reduced elements by default,
// sqrt(2j + 1) smaller in the other convention.
TEST(ComputeStandard, TheJSchemeHasOneOrbitalPerShellInEitherConvention) {
  ScratchDir dir;
  const auto edmonds = run_in_dir(dir.path(), "compute 0p --scheme j --ops J,l.s");
  const auto clebsch = run_in_dir(dir.path(), "compute 0p --scheme j --ops J,l.s --convention clebsch");
  ASSERT_EQ(edmonds.status, 0) << edmonds.err;
  ASSERT_EQ(clebsch.status, 0) << clebsch.err;
  const Elements e = read_elements(edmonds.out);
  const Elements c = read_elements(clebsch.out);
  // <0p3/2||J||0p3/2> = sqrt(j(j+1)(2j+1)) = sqrt(15); primed: sqrt(15/4).
  EXPECT_EQ(e.at({"J", "", 1, 1}), "3.872983346207417");
  EXPECT_EQ(c.at({"J", "", 1, 1}), "1.9364916731037085");
  // l.s of 0p1/2: (3/4 - 2 - 3/4)/2 = -1; Edmonds: sqrt(2) times that.
  EXPECT_EQ(c.at({"l.s", "", 2, 2}), "-1");
  EXPECT_EQ(e.at({"l.s", "", 2, 2}), "-1.4142135623730951");
  EXPECT_EQ(e.size(), 4u);  // no state beyond the two orbitals, no zero written
}

// --length B scales r^K by B^K and p^2 by B^-2 before the one rounding;
// --radial-phase infinity flips the sign between n of different parity.
TEST(ComputeStandard, LengthAndRadialPhase) {
  ScratchDir dir;
  const auto unit = read_elements(run_in_dir(dir.path(), "compute '0s 1s' --ops r^2,p^2").out);
  const auto scaled = read_elements(run_in_dir(dir.path(), "compute '0s 1s' --ops r^2,p^2 --length 2").out);
  const auto flipped =
      read_elements(run_in_dir(dir.path(), "compute '0s 1s' --ops r^2,p^2 --radial-phase infinity").out);
  ASSERT_EQ(unit.size(), scaled.size());
  ASSERT_EQ(unit.size(), flipped.size());
  for (const auto& [key, value] : unit) {
    const auto& [op, mu, row, column] = key;
    const double x = std::stod(value);
    EXPECT_EQ(std::stod(scaled.at(key)), op == "r^2" ? 4 * x : x / 4) << op << ' ' << row << ',' << column;
    // 0s and 1s: n = 0 and 1, so the elements between them change sign.
    const bool across = (row <= 2) != (column <= 2);
    EXPECT_EQ(std::stod(flipped.at(key)), across ? -x : x) << op << ' ' << row << ',' << column;
  }
  // <0s|r^2|1s> = -sqrt(3/2) with the radial functions positive at the origin.
  EXPECT_EQ(unit.at({"r^2", "", 1, 3}), "-1.224744871391589");
  EXPECT_EQ(unit.at({"p^2", "", 1, 3}), "1.224744871391589");
}

}  // namespace
}  // namespace spme::testing
