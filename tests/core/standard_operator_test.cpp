// The names of the standard operators: every spelling docs/operators.md gives
// reads back as the operator it names and prints as itself; what is not a
// name, or beyond the bounds, is refused with a reason.

#include "core/standard_operator.hpp"

#include <gtest/gtest.h>

#include "core/operators.hpp"

namespace spme {
namespace {

// One spelling together with everything it must parse to, including the stem it takes in file
// names.
struct NameCase {
  const char* name;
  StandardKind kind;
  std::optional<int> rank;  // tensor rank; nothing for a Cartesian form
  int length_power;
  bool hermitian;
  const char* file_stem;
};

TEST(StandardOperatorNames, ReadBackAsThemselves) {
  // The stem drops '^' (r^2Y_2 becomes r2Y_2, J^2 becomes J2, p^2 becomes p2) and keeps the other
  // characters. p^2 has length power -2. iJy, S+ and J- are the only cases that are not hermitian.
  const NameCase cases[] = {
      {"Y_0", StandardKind::multipole, 0, 0, true, "Y_0"},
      {"Y_12", StandardKind::multipole, 12, 0, true, "Y_12"},
      {"C_2", StandardKind::multipole, 2, 0, true, "C_2"},
      {"r^2Y_2", StandardKind::multipole, 2, 2, true, "r2Y_2"},
      {"r^12C_7", StandardKind::multipole, 7, 12, true, "r12C_7"},
      {"r^0", StandardKind::radial, 0, 0, true, "r0"},
      {"r^2", StandardKind::radial, 0, 2, true, "r2"},
      {"p^2", StandardKind::momentum_squared, 0, -2, true, "p2"},
      {"N", StandardKind::quanta, 0, 0, true, "N"},
      {"H", StandardKind::hamiltonian, 0, 0, true, "H"},
      {"J", StandardKind::vector, 1, 0, true, "J"},
      {"L", StandardKind::vector, 1, 0, true, "L"},
      {"S", StandardKind::vector, 1, 0, true, "S"},
      {"Jx", StandardKind::cartesian, std::nullopt, 0, true, "Jx"},
      {"iJy", StandardKind::cartesian, std::nullopt, 0, false, "iJy"},
      {"Lz", StandardKind::cartesian, std::nullopt, 0, true, "Lz"},
      {"S+", StandardKind::cartesian, std::nullopt, 0, false, "S+"},
      {"J-", StandardKind::cartesian, std::nullopt, 0, false, "J-"},
      {"J^2", StandardKind::square, 0, 0, true, "J2"},
      {"S^2", StandardKind::square, 0, 0, true, "S2"},
      {"l.s", StandardKind::spin_orbit, 0, 0, true, "l.s"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto op = parse_standard_operator(c.name, error);
    ASSERT_TRUE(op.has_value()) << error;
    EXPECT_EQ(op->kind, c.kind);
    // name_of must print back the exact spelling that was parsed, so parsing and printing
    // round-trip.
    EXPECT_EQ(name_of(*op), c.name);
    EXPECT_EQ(tensor_rank(*op), c.rank);
    EXPECT_EQ(length_power(*op), c.length_power);
    EXPECT_EQ(is_hermitian(*op), c.hermitian);
    EXPECT_EQ(file_stem_of(*op), c.file_stem);
    // A file name holds nothing a shell treats specially.
    EXPECT_EQ(file_stem_of(*op).find_first_of("^*?[]$`'\"\\|&;<>(){} !#~"), std::string::npos);
    // Where has_components holds, the count is 2·rank+1, for example 25 for Y_12 and 3 for J;
    // otherwise it must be 1.
    const std::size_t count = components(*op).size();
    EXPECT_EQ(count, has_components(*op) ? static_cast<std::size_t>(2 * *c.rank + 1) : 1u);
  }
}

TEST(StandardOperatorNames, RefusedWithTheirReason) {
  // A rank or radial power above 12 is refused with a reason naming the bound. Forms outside the
  // grammar are only "unknown": a missing rank, a leading zero, a negative power, a missing Y
  // rank, lower-case j, a batch label, or an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"Y_13", "the rank of \"Y_13\" is above 12"},
      {"r^13", "the radial power of \"r^13\" is above 12"},
      {"r^13Y_2", "the radial power of \"r^13Y_2\" is above 12"},
      {"r^2Y_99", "the rank of \"r^2Y_99\" is above 12"},
      {"Q2", "unknown operator \"Q2\"; did you mean Y2?"},
      {"quadrupole", "unknown operator \"quadrupole\"; nearest known:"},
      {"Y_", "unknown operator \"Y_\""},
      {"Y_02", "unknown operator \"Y_02\""},
      {"r^-1", "unknown operator \"r^-1\""},
      {"r^2Y", "unknown operator \"r^2Y\""},
      {"j", "unknown operator \"j\""},
      {"", "unknown operator \"\""},
      {"Y0", "unknown operator \"Y0\""},  // a batch label is no standard name
  };
  for (const auto& [name, problem] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(parse_standard_operator(name, error).has_value());
    // rfind with position 0 tests that the message starts with the expected text, so any
    // suggestions after it are left free.
    EXPECT_EQ(error.rfind(problem, 0), 0u) << error;
  }
}

TEST(StandardOperatorNames, NearestNamesHelpATypo) {
  // The first name returned must be the one a single-character slip was aimed at: p^3 for p^2,
  // r2Y_2 missing its '^', and l*s for l.s.
  EXPECT_EQ(nearest_operator_names("p^3").front(), "p^2");
  const auto near = nearest_operator_names("r2Y_2");
  EXPECT_EQ(near.front(), "r^2Y_2");
  EXPECT_EQ(nearest_operator_names("l*s").front(), "l.s");
}

// The names of the schemes and conventions read back as what they name;
// anything else is no name.
TEST(SchemeAndConventionNames, ReadBackAsThemselves) {
  // Each scheme, radial phase and convention must survive a round trip through its name.
  for (const Scheme scheme : {Scheme::half, Scheme::m, Scheme::j}) EXPECT_EQ(scheme_named(name_of(scheme)), scheme);
  for (const RadialPhase phase : {RadialPhase::origin, RadialPhase::infinity})
    EXPECT_EQ(radial_phase_named(name_of(phase)), phase);
  for (const Convention convention : {Convention::edmonds, Convention::clebsch})
    EXPECT_EQ(convention_named(name_of(convention)), convention);
  EXPECT_EQ(name_of(Scheme::m), "m");
  EXPECT_EQ(name_of(RadialPhase::infinity), "infinity");
  EXPECT_EQ(name_of(Convention::clebsch), "clebsch");
  // Lookups are exact: "M" is not the scheme m, and an empty or unknown name gives nothing.
  EXPECT_FALSE(scheme_named("M").has_value());
  EXPECT_FALSE(radial_phase_named("").has_value());
  EXPECT_FALSE(convention_named("condon").has_value());
}

TEST(StandardOperatorNames, NeverABatchLabel) {
  // Every label in batch_operators must fail to parse as a standard name, so the two sets of names
  // never overlap.
  for (const BatchOperatorInfo& op : batch_operators) {
    std::string error;
    EXPECT_FALSE(parse_standard_operator(op.label, error).has_value()) << op.label;
  }
}

}  // namespace
}  // namespace spme
