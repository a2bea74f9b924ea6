// The standard operators' elements against the independent 50-digit
// reference (tests/reference/standard_operators.py, sympy): every listed
// element, in the m-scheme and as reduced elements in both conventions,
// is the correctly rounded double of its reference, bit for bit; and every
// element of the small bases the reference covers completely that it does
// not list is an exact zero, +0.0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "exact/standard_elements.hpp"
#include "golden_tables.hpp"
#include "mpfr_reference.hpp"
#include "oscillator_bases.hpp"

namespace spme::exact {
namespace {

using test::bits_of;
using test::decimal_to_double;
using test::describe;
using test::orbitals_up_to;
using test::read_table;
using test::states_up_to;

// Both tables, m_scheme.tsv and j_scheme.tsv, are read from this directory by the two table tests
// below.
const std::filesystem::path tables = std::filesystem::path(SPME_TEST_DATA) / "standard";

// The reference's operator names, read here on their own (the program's
// reader lives in core): [r^K](Y_L|C_L), r^K, p^2, N, H, J, L, S, their
// Cartesian and ladder forms Jx iJy Jz J+ J-, the squares J^2 L^2 S^2, l.s.
StandardOperator parse_name(const std::string& name) {
  // The parse fills only the fields the name fixes, and every other field keeps StandardOperator's
  // default. The "J-" case below leaves .vector unset, so it passes only if that default equals
  // AngularMomentum::j.
  StandardOperator op;
  std::string rest = name;
  // Names that stand whole are matched first and returned with every other field left at its
  // default.
  if (rest == "p^2") return {.kind = StandardKind::momentum_squared};
  if (rest == "N") return {.kind = StandardKind::quanta};
  if (rest == "H") return {.kind = StandardKind::hamiltonian};
  if (rest == "l.s") return {.kind = StandardKind::spin_orbit};
  // std::stoi reports in used how many characters the power took, so rest becomes what follows the
  // digits. For example, "r^12" gives power 12 with nothing left, which is a radial operator.
  // "r^2Y_2" gives power 2 and goes on with "Y_2" to the multipole branch, keeping the power.
  if (rest.starts_with("r^")) {
    std::size_t used = 0;
    op.power = std::stoi(rest.substr(2), &used);
    rest = rest.substr(2 + used);
    if (rest.empty()) {
      op.kind = StandardKind::radial;
      return op;
    }
  }
  // The rank is read after the two-character prefix. "C_" marks the Racah form and "Y_" the plain
  // harmonic, and a bare "Y_3" keeps the default power.
  if (rest.starts_with("Y_") || rest.starts_with("C_")) {
    op.kind = StandardKind::multipole;
    op.racah = rest[0] == 'C';
    op.rank = std::stoi(rest.substr(2));
    return op;
  }
  // A leading "i" is stripped here, but it changes the result only for a "y" suffix. "iLy" gives
  // CartesianForm::iy, while a plain "Jy" reaches the unknown-operator branch.
  const bool imaginary = rest.starts_with("i");
  if (imaginary) rest = rest.substr(1);
  const auto vector_of = [&](char c) {
    if (c == 'J') return AngularMomentum::j;
    if (c == 'L') return AngularMomentum::l;
    // An unknown letter records a non-fatal failure but still yields AngularMomentum::s, so the
    // parse runs to its end.
    if (c != 'S') ADD_FAILURE() << "unknown operator " << name;
    return AngularMomentum::s;
  };
  // rest.at(0) throws std::out_of_range when nothing is left, as for an empty name or a lone "i".
  op.vector = vector_of(rest.at(0));
  const std::string suffix = rest.substr(1);
  if (suffix.empty()) {
    op.kind = StandardKind::vector;
  } else if (suffix == "^2") {
    op.kind = StandardKind::square;
  } else {
    op.kind = StandardKind::cartesian;
    if (suffix == "x") {
      op.form = CartesianForm::x;
    } else if (suffix == "y" && imaginary) {
      op.form = CartesianForm::iy;
    } else if (suffix == "z") {
      op.form = CartesianForm::z;
    } else if (suffix == "+") {
      op.form = CartesianForm::raising;
    } else if (suffix == "-") {
      op.form = CartesianForm::lowering;
    } else {
      ADD_FAILURE() << "unknown operator " << name;
    }
  }
  return op;
}

// Each name must parse to exactly the expected operator, compared with StandardOperator's
// equality, so any stray field set by the parse fails the case.
TEST(StandardTables, NamesReadAsTheOperatorsTheyStandFor) {
  struct Case {
    const char* name;
    StandardOperator op;
  };
  const Case cases[] = {
      {"r^2Y_2", {.kind = StandardKind::multipole, .power = 2, .rank = 2}},
      {"Y_3", {.kind = StandardKind::multipole, .rank = 3}},
      {"r^6C_6", {.kind = StandardKind::multipole, .power = 6, .rank = 6, .racah = true}},
      {"r^12", {.kind = StandardKind::radial, .power = 12}},
      {"p^2", {.kind = StandardKind::momentum_squared}},
      {"S", {.kind = StandardKind::vector, .vector = AngularMomentum::s}},
      {"iLy", {.kind = StandardKind::cartesian, .vector = AngularMomentum::l, .form = CartesianForm::iy}},
      {"J-", {.kind = StandardKind::cartesian, .form = CartesianForm::lowering}},
      {"L^2", {.kind = StandardKind::square, .vector = AngularMomentum::l}},
      {"l.s", {.kind = StandardKind::spin_orbit}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_name(c.name), c.op) << c.name;
}

// Any phase name other than the two known ones records a failure and is read as origin.
RadialPhase phase_named(const std::string& name) {
  EXPECT_TRUE(name == "origin" || name == "infinity") << name;
  return name == "infinity" ? RadialPhase::infinity : RadialPhase::origin;
}

// The operators of the complete sections, as the reference's docstring
// lists them.
const std::vector<std::string> complete_m_operators = {
    "Y_0", "Y_1", "Y_2", "Y_3", "Y_4", "C_2", "r^1Y_1", "r^2Y_2", "r^3Y_3", "r^2C_2", "r^1", "r^2", "r^3",
    "p^2", "N",   "H",   "J",   "L",   "S",   "Jx",     "iJy",    "Jz",     "J+",     "J-",  "Lx",  "iLy",
    "Lz",  "L+",  "L-",  "Sx",  "iSy", "Sz",  "S+",     "S-",     "J^2",    "L^2",    "S^2", "l.s"};
// At infinity, only these operators are swept for zeros in the m-scheme. The origin sweep uses the
// longer list above.
const std::vector<std::string> complete_m_at_infinity = {"r^2Y_2", "r^3Y_3", "r^2", "p^2", "Y_2", "r^1"};
const std::vector<std::string> complete_j_operators = {
    "Y_0", "Y_1", "Y_2", "Y_3", "Y_4", "C_2", "r^1Y_1", "r^2Y_2", "r^3Y_3", "r^2C_2", "r^1", "r^2",
    "r^3", "p^2", "N",   "H",   "J",   "L",   "S",      "J^2",    "L^2",    "S^2",    "l.s"};
// These are the reduced-element operators swept at infinity, and each is swept in both
// conventions.
const std::vector<std::string> complete_j_at_infinity = {"Y_0",    "Y_1",    "Y_2",    "Y_3", "Y_4", "C_2", "r^1Y_1",
                                                         "r^2Y_2", "r^3Y_3", "r^2C_2", "r^1", "r^2", "r^3", "p^2"};

using MKey = std::tuple<std::string, int, std::string, int, int, int, int, int, int, int, int>;
using JKey = std::tuple<std::string, std::string, std::string, int, int, int, int, int, int>;

// Every listed m-scheme element must match its reference bit for bit. Every unlisted element of
// the complete operators over states_up_to(2) must be +0.0.
TEST(StandardTables, MSchemeElementsAndZeros) {
  SPME_REQUIRE_MPFR();
  StandardElements elements;
  std::set<MKey> listed;
  for (const auto& f : read_table(tables / "m_scheme.tsv")) {
    ASSERT_EQ(f.size(), 12u);
    const StandardOperator op = parse_name(f[0]);
    // A "." in the mu column stands for an operator without a projection and is read as 0, which
    // is also the mu the zero sweep uses for such operators.
    const int mu = f[1] == "." ? 0 : std::stoi(f[1]);
    // Columns 3 to 6 give the bra's n, l, 2j and 2m, and columns 7 to 10 the ket's. Column 11
    // holds the decimal reference value.
    const State a{{std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5])}, std::stoi(f[6])};
    const State b{{std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9])}, std::stoi(f[10])};
    const ElementForm form{.phase = phase_named(f[2])};
    // Comparing bits, not values, makes a last-bit rounding difference or a -0.0 fail.
    EXPECT_EQ(bits_of(elements.m_scheme(op, mu, a, b, form)), bits_of(decimal_to_double(f[11])))
        << f[0] << " mu " << f[1] << ' ' << f[2] << " <" << describe(a) << "| |" << describe(b) << "> reference "
        << f[11];
    // The key is built field for field as the sweep builds it, so a listed element is skipped
    // there exactly.
    listed.insert({f[0], mu, f[2], a.orbital.n, a.orbital.l, a.orbital.two_j, a.two_m, b.orbital.n, b.orbital.l,
                   b.orbital.two_j, b.two_m});
  }
  const RoundingCounts listed_counts = elements.counts();
  // After the listed pass, the element counter must equal the number of distinct listed keys.
  EXPECT_EQ(listed_counts.elements, listed.size());
  // At least one listed element must have been counted on the fast rounding path.
  EXPECT_GT(listed_counts.fast, 0u);

  const std::vector<State> states = states_up_to(2);
  int zeros = 0;
  for (const std::string& phase : {std::string("origin"), std::string("infinity")}) {
    for (const std::string& name : phase == "origin" ? complete_m_operators : complete_m_at_infinity) {
      const StandardOperator op = parse_name(name);
      // Only multipoles and plain vectors are swept over their spherical components, from -rank to
      // rank, with a vector taken as rank 1. For example, Y_2 gives five values of mu and J gives
      // three. All other operators are swept at mu = 0 only.
      const bool spherical = op.kind == StandardKind::multipole || op.kind == StandardKind::vector;
      const int rank = op.kind == StandardKind::multipole ? op.rank : 1;
      const ElementForm form{.phase = phase_named(phase)};
      for (int mu = spherical ? -rank : 0; mu <= (spherical ? rank : 0); ++mu) {
        for (const State& a : states) {
          for (const State& b : states) {
            const MKey key{name,    mu,          phase,       a.orbital.n,     a.orbital.l, a.orbital.two_j,
                           a.two_m, b.orbital.n, b.orbital.l, b.orbital.two_j, b.two_m};
            if (listed.contains(key)) continue;
            ++zeros;
            // bits_of(0.0) demands positive zero, so a computed -0.0 fails as well.
            EXPECT_EQ(bits_of(elements.m_scheme(op, mu, a, b, form)), bits_of(0.0))
                << name << " mu " << mu << ' ' << phase << " <" << describe(a) << "| |" << describe(b)
                << "> is not listed";
          }
        }
      }
    }
  }
  // The sweep must have checked at least one unlisted element, so it cannot pass by being empty.
  EXPECT_GT(zeros, 0);
  // Computing all the unlisted elements must leave the counter where the listed pass left it. By
  // the message, a rise means non-zero elements that the reference does not list.
  EXPECT_EQ(elements.counts().elements, listed_counts.elements) << "non-zero elements the reference does not list";
}

// The same two checks are made for reduced elements, with each table row naming its convention,
// over orbitals_up_to(4).
TEST(StandardTables, ReducedElementsInBothConventionsAndZeros) {
  SPME_REQUIRE_MPFR();
  StandardElements elements;
  std::set<JKey> listed;
  for (const auto& f : read_table(tables / "j_scheme.tsv")) {
    ASSERT_EQ(f.size(), 10u);
    const StandardOperator op = parse_name(f[0]);
    // Any convention other than these two records a failure and is then computed as edmonds, as
    // set a few lines below.
    EXPECT_TRUE(f[1] == "edmonds" || f[1] == "clebsch") << f[1];
    // Columns 3 to 5 give the bra orbital's n, l and 2j, and columns 6 to 8 the ket's.
    const Orbital a{std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5])};
    const Orbital b{std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8])};
    const ElementForm form{.phase = phase_named(f[2]),
                           .convention = f[1] == "clebsch" ? Convention::clebsch : Convention::edmonds};
    EXPECT_EQ(bits_of(elements.reduced(op, a, b, form)), bits_of(decimal_to_double(f[9])))
        << f[0] << ' ' << f[1] << ' ' << f[2] << " <" << describe(a) << "|| ||" << describe(b) << "> reference "
        << f[9];
    listed.insert({f[0], f[1], f[2], a.n, a.l, a.two_j, b.n, b.l, b.two_j});
  }
  const RoundingCounts listed_counts = elements.counts();
  // As in the m-scheme, the counter after the listed pass must equal the number of distinct listed
  // keys.
  EXPECT_EQ(listed_counts.elements, listed.size());

  const std::vector<Orbital> orbitals = orbitals_up_to(4);
  int zeros = 0;
  for (const std::string& phase : {std::string("origin"), std::string("infinity")}) {
    for (const std::string& name : phase == "origin" ? complete_j_operators : complete_j_at_infinity) {
      for (const std::string& convention : {std::string("edmonds"), std::string("clebsch")}) {
        const ElementForm form{.phase = phase_named(phase),
                               .convention = convention == "clebsch" ? Convention::clebsch : Convention::edmonds};
        for (const Orbital& a : orbitals) {
          for (const Orbital& b : orbitals) {
            // The key uses the convention's table name, so a row listed only for edmonds still
            // leaves its clebsch twin to be checked for zero.
            if (listed.contains({name, convention, phase, a.n, a.l, a.two_j, b.n, b.l, b.two_j})) continue;
            ++zeros;
            EXPECT_EQ(bits_of(elements.reduced(parse_name(name), a, b, form)), bits_of(0.0))
                << name << ' ' << convention << ' ' << phase << " <" << describe(a) << "|| ||" << describe(b)
                << "> is not listed";
          }
        }
      }
    }
  }
  EXPECT_GT(zeros, 0);
  // The reduced-element sweep must not raise the element counter either.
  EXPECT_EQ(elements.counts().elements, listed_counts.elements) << "non-zero elements the reference does not list";
}

}  // namespace
}  // namespace spme::exact
