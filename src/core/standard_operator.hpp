#pragma once
// The standard one-body operators, as physicists name them: multipoles
// r^K Y(L, mu) and r^K C(L, mu), scalars r^K, p^2, N, H, the vectors J, L, S
// with their spherical components and Cartesian and ladder forms, and the
// scalars J^2, L^2, S^2, l.s. They live beside the batch run's eleven
// (core/operators.hpp) and never share a name with them.
//
// Every convention (phases, coupling order, Wigner-Eckart form, units) is
// written down once, as formulas, in docs/conventions.md.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spme {

// The bases an operator's elements are given in.
enum class Scheme : std::uint8_t {
  half,  // the batch run's: m > 0 of each shell, its own combinations and phases
  m,     // states |n l j m>, ordinary elements <a|O_mu|b> of each component
  j,     // orbitals |n l j>, reduced elements <a||O_lambda||b>
};

// The sign of the radial functions: positive near the origin (the default),
// or positive at large r, which multiplies every element by (-1)^(n + n').
enum class RadialPhase : std::uint8_t { origin, infinity };

// The Wigner-Eckart convention of reduced elements: Edmonds',
// <j m|T_lm|j' m'> = (-1)^(j - m) (j l j'; -m mu m') <j||T_l||j'>, or the
// one with a Clebsch-Gordan coefficient, whose reduced element is Edmonds'
// divided by sqrt(2j + 1) (j of the bra).
enum class Convention : std::uint8_t { edmonds, clebsch };

// The names the command line, the output files and Python give the schemes
// and conventions ("half" "m" "j", "origin" "infinity", "edmonds"
// "clebsch"), and the value a name stands for.
std::string_view name_of(Scheme scheme);
std::string_view name_of(RadialPhase phase);
std::string_view name_of(Convention convention);
std::optional<Scheme> scheme_named(std::string_view name);
std::optional<RadialPhase> radial_phase_named(std::string_view name);
std::optional<Convention> convention_named(std::string_view name);

enum class StandardKind : std::uint8_t {
  multipole,         // r^K Y_L or r^K C_L (K = 0: Y_L, C_L)
  radial,            // r^K, a scalar
  momentum_squared,  // p^2
  quanta,            // N = 2n + l
  hamiltonian,       // H = (p^2 + r^2)/2, in units of hbar omega
  vector,            // J, L, S as rank-1 tensors
  cartesian,         // Jx, iJy, Jz, J+, J- (and of L, S): m-scheme only
  square,            // J^2, L^2, S^2
  spin_orbit,        // l.s
};

enum class AngularMomentum : std::uint8_t { j, l, s };

// The Cartesian and ladder forms of a vector V: V_x, i V_y (real in this
// basis), V_z, V_+ = V_x + i V_y, V_- = V_x - i V_y.
enum class CartesianForm : std::uint8_t { x, iy, z, raising, lowering };

// The largest radial power K and multipole rank L spme accepts.
inline constexpr int max_radial_power = 12;
inline constexpr int max_multipole_rank = 12;

struct StandardOperator {
  StandardKind kind = StandardKind::radial;
  int power = 0;                                // K of r^K (multipole, radial)
  int rank = 0;                                 // L of Y_L, C_L
  bool racah = false;                           // C_L = sqrt(4 pi / (2L + 1)) Y_L rather than Y_L
  AngularMomentum vector = AngularMomentum::j;  // vector, cartesian, square
  CartesianForm form = CartesianForm::z;        // cartesian

  friend bool operator==(const StandardOperator&, const StandardOperator&) = default;
};

// The operator's name as spme writes it: "r^2Y_2", "Y_3", "C_2", "r^2",
// "p^2", "N", "H", "J", "Jx", "iJy", "J+", "J^2", "l.s".
std::string name_of(const StandardOperator& op);

// A name safe in a file name (no character a shell treats specially):
// "r2Y_2", "J+", "J2", "l.s", "iJy", "p2".
std::string file_stem_of(const StandardOperator& op);

// The tensor rank: L of a multipole, 1 of J, L, S, 0 of a scalar; nothing
// for a Cartesian or ladder form, which is no spherical tensor component.
std::optional<int> tensor_rank(const StandardOperator& op);

// The rank of the spherical tensor the operator is, or whose components a
// Cartesian or ladder form combines: L of a multipole, 1 of a vector and its
// forms, 0 of a scalar.
int spherical_rank(const StandardOperator& op);

// Whether the operator is a scalar whose elements are plain values (r^K,
// p^2, N, H, J^2, L^2, S^2, l.s) rather than a spherical tensor (a
// multipole, Y_0 included, or a vector and its forms).
bool is_plain_scalar(const StandardOperator& op);

// The components of the operator in the m-scheme: mu = -rank..rank of a
// tensor of rank > 0; one component (written without mu) otherwise.
std::vector<int> components(const StandardOperator& op);
bool has_components(const StandardOperator& op);

// The power of the oscillator length an element carries: K of r^K, -2 of
// p^2, 0 of the angular operators and of N and H (units of hbar omega).
int length_power(const StandardOperator& op);

// Whether the radial functions' sign enters the elements (multipoles,
// r^K, p^2: their elements between different n).
bool depends_on_radial_phase(const StandardOperator& op);

// Whether the operator is Hermitian as a whole (every standard operator
// but iJy, J+, J- and their kin: iJy is anti-Hermitian, J+ and J- are each
// other's adjoints). A spherical component T_mu of a Hermitian tensor has
// T_mu^dagger = (-1)^mu T_-mu.
bool is_hermitian(const StandardOperator& op);

// The operator named `name`, or why not: "unknown operator \"Q2\"; did you
// mean Y2?" (or "...; nearest known: ..." when no known name is within two
// edits) / "the rank of Y_13 is above 12". `error` is set when
// nothing is returned.
std::optional<StandardOperator> parse_standard_operator(std::string_view name, std::string& error);

// Some known names nearest to `name` (by edit distance), for diagnostics:
// standard names and the batch run's labels alike.
std::vector<std::string> nearest_operator_names(std::string_view name, std::size_t count = 3);

// The names of `known` that `name` probably meant: those fewest edits away,
// case aside, when that is one or two; at most three, in the order of
// `known`.
std::vector<std::string> near_operator_names(std::string_view name, const std::vector<std::string>& known);

// "unknown operator \"Q2\"; did you mean Y2?", with the `near` names.
std::string unknown_operator(std::string_view name, const std::vector<std::string>& near);

// The names every diagnostic may suggest: each family once (Y_2, r^2Y_2,
// J, Jx, iJy, J^2, ...), the batch run's labels too.
std::vector<std::string> known_operator_names();

// The edit distance of two names: the insertions, deletions and
// substitutions of single characters that make one the other.
std::size_t operator_name_distance(std::string_view a, std::string_view b);

}  // namespace spme
