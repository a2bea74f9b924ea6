/*
 * Names the standard operators and answers what other code asks of one: its rank, its components,
 * its power of length, whether it is Hermitian and whether the radial phase matters. Parsing is
 * exact and case-sensitive. A name it rejects gets an error built from edit distances to a fixed
 * list of known names, the batch labels among them. The scheme, radial-phase and convention
 * enumerations share one name-table lookup both ways.
 */
#include "core/standard_operator.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/operators.hpp"

namespace spme {
namespace {

char vector_letter(AngularMomentum v) {
  switch (v) {
    case AngularMomentum::j:
      return 'J';
    case AngularMomentum::l:
      return 'L';
    case AngularMomentum::s:
      return 'S';
  }
  return 'J';
}

std::optional<AngularMomentum> vector_named(char c) {
  if (c == 'J') return AngularMomentum::j;
  if (c == 'L') return AngularMomentum::l;
  if (c == 'S') return AngularMomentum::s;
  return std::nullopt;
}

// A decimal integer that is the whole of `text`, without sign or leading
// zeros (but "0").
std::optional<int> whole_number(std::string_view text) {
  // At most four digits, so from_chars cannot overflow an int. An empty text or a leading zero, as
  // in "r^" or "Y_02", is refused; a trailing non-digit, as in "Y_2x", leaves end short and is
  // refused below.
  if (text.empty() || text.size() > 4 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The suggestion list holds, in this order, nine fixed names, then seven for each of J, L and S
// (plain, x, z, +, -, ^2, iXy), then the eleven batch labels: 41 in all. This order breaks ties in
// both suggestion functions.
std::vector<std::string> known_operator_names() {
  std::vector<std::string> names = {"Y_2", "C_2", "r^2Y_2", "r^2C_2", "r^2", "p^2", "N", "H", "l.s"};
  for (const char v : {'J', 'L', 'S'}) {
    const std::string s(1, v);
    for (const char* suffix : {"", "x", "z", "+", "-", "^2"}) names.push_back(s + suffix);
    names.push_back("i" + s + "y");
  }
  for (const BatchOperatorInfo& op : batch_operators) names.emplace_back(op.label);
  return names;
}

// Levenshtein distance kept in one row. diagonal holds the previous row's entry at j - 1 before it
// is overwritten, so each cell takes the cheapest of deletion, insertion or substitution. Case
// counts: "Jz" to "JZ" is 1.
std::size_t operator_name_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

namespace {

std::string folded(std::string_view name) {
  std::string text(name);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "A", "A or B", "A, B or C".
std::string alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text.append(k + 1 == names.size() ? " or " : ", ");
    text.append(names[k]);
  }
  return text;
}

// Offers the suggestions within two edits, case aside, when there are any; otherwise it lists the
// nearest names by distance with case counting.
std::string unknown(std::string_view name) {
  const std::vector<std::string> near = near_operator_names(name, known_operator_names());
  if (!near.empty()) return unknown_operator(name, near);
  std::string text = "unknown operator \"";
  text.append(name).append("\"; nearest known:");
  for (const std::string& nearest : nearest_operator_names(name)) text.append(" ").append(nearest);
  return text;
}

// The names of the values of an enumeration, in the order of its values.
template <class Value, std::size_t count>
std::optional<Value> value_named(const std::array<std::string_view, count>& names, std::string_view name) {
  for (std::size_t k = 0; k < count; ++k)
    if (names[k] == name) return static_cast<Value>(k);
  return std::nullopt;
}

// Position k names the enumerator of value k. name_of indexes by value and value_named casts the
// position back, so each array must follow its enumeration's order and size.
constexpr std::array<std::string_view, 3> scheme_names = {"half", "m", "j"};
constexpr std::array<std::string_view, 2> radial_phase_names = {"origin", "infinity"};
constexpr std::array<std::string_view, 2> convention_names = {"edmonds", "clebsch"};

}  // namespace

std::string_view name_of(Scheme scheme) { return scheme_names[static_cast<std::size_t>(scheme)]; }
std::string_view name_of(RadialPhase phase) { return radial_phase_names[static_cast<std::size_t>(phase)]; }
std::string_view name_of(Convention convention) { return convention_names[static_cast<std::size_t>(convention)]; }
std::optional<Scheme> scheme_named(std::string_view name) { return value_named<Scheme>(scheme_names, name); }
std::optional<RadialPhase> radial_phase_named(std::string_view name) {
  return value_named<RadialPhase>(radial_phase_names, name);
}
std::optional<Convention> convention_named(std::string_view name) {
  return value_named<Convention>(convention_names, name);
}

std::string name_of(const StandardOperator& op) {
  const std::string v(1, vector_letter(op.vector));
  switch (op.kind) {
    case StandardKind::multipole: {
      // A power of 0 is not written, so r^0Y_2 and Y_2 both come out as Y_2. op.racah picks the C_
      // spelling.
      std::string name = op.power > 0 ? "r^" + std::to_string(op.power) : "";
      return name.append(op.racah ? "C_" : "Y_").append(std::to_string(op.rank));
    }
    case StandardKind::radial:
      return "r^" + std::to_string(op.power);
    case StandardKind::momentum_squared:
      return "p^2";
    case StandardKind::quanta:
      return "N";
    case StandardKind::hamiltonian:
      return "H";
    case StandardKind::vector:
      return v;
    case StandardKind::cartesian:
      switch (op.form) {
        case CartesianForm::x:
          return v + "x";
        case CartesianForm::iy:
          return "i" + v + "y";
        case CartesianForm::z:
          return v + "z";
        case CartesianForm::raising:
          return v + "+";
        case CartesianForm::lowering:
          return v + "-";
      }
      break;
    case StandardKind::square:
      return v + "^2";
    case StandardKind::spin_orbit:
      return "l.s";
  }
  return "?";
}

std::string file_stem_of(const StandardOperator& op) {
  std::string name = name_of(op);
  // Carets are dropped for file names: r^2Y_2 becomes r2Y_2 and J^2 becomes J2; +, - and . stay.
  std::erase(name, '^');
  return name;
}

// The rank the j triangle uses: Cartesian forms count as 1 like the vectors they come from, and
// every scalar kind counts as 0.
int spherical_rank(const StandardOperator& op) {
  switch (op.kind) {
    case StandardKind::multipole:
      return op.rank;
    case StandardKind::vector:
    case StandardKind::cartesian:
      return 1;
    default:
      return 0;
  }
}

bool is_plain_scalar(const StandardOperator& op) {
  return op.kind != StandardKind::multipole && op.kind != StandardKind::vector && op.kind != StandardKind::cartesian;
}

// No rank for a Cartesian form, since Jx mixes the mu = +1 and -1 components. components() then
// gives it the single placeholder 0, as it does for scalars.
std::optional<int> tensor_rank(const StandardOperator& op) {
  if (op.kind == StandardKind::cartesian) return std::nullopt;
  return spherical_rank(op);
}

bool has_components(const StandardOperator& op) { return tensor_rank(op).value_or(0) > 0; }

std::vector<int> components(const StandardOperator& op) {
  if (!has_components(op)) return {0};
  const int rank = *tensor_rank(op);
  std::vector<int> mu;
  for (int k = -rank; k <= rank; ++k) mu.push_back(k);
  return mu;
}

// r^K and r^KY_L carry length to the power K and p^2 to -2; every other kind counts as 0.
int length_power(const StandardOperator& op) {
  switch (op.kind) {
    case StandardKind::multipole:
    case StandardKind::radial:
      return op.power;
    case StandardKind::momentum_squared:
      return -2;
    default:
      return 0;
  }
}

// These are the kinds whose elements hold a radial integral between different n. may_connect lets
// the other kinds join only equal n and l.
bool depends_on_radial_phase(const StandardOperator& op) {
  return op.kind == StandardKind::multipole || op.kind == StandardKind::radial ||
         op.kind == StandardKind::momentum_squared;
}

// iJy is i times a Hermitian operator, and J+ and J- are each other's adjoints. Every other kind
// and form counts as Hermitian.
bool is_hermitian(const StandardOperator& op) {
  return !(op.kind == StandardKind::cartesian &&
           (op.form == CartesianForm::iy || op.form == CartesianForm::raising || op.form == CartesianForm::lowering));
}

// Tries the fixed names first, then J, L, S and their forms, then r^K and the multipoles. error is
// cleared on entry and set only when nothing is returned. For a name matching no form it starts
// "unknown operator", which operator_named tests to tell it from range errors.
std::optional<StandardOperator> parse_standard_operator(std::string_view name, std::string& error) {
  error.clear();
  if (name == "p^2") return StandardOperator{.kind = StandardKind::momentum_squared};
  if (name == "N") return StandardOperator{.kind = StandardKind::quanta};
  if (name == "H") return StandardOperator{.kind = StandardKind::hamiltonian};
  if (name == "l.s") return StandardOperator{.kind = StandardKind::spin_orbit};

  // J L S and their forms: "J", "Jx", "iJy", "Jz", "J+", "J-", "J^2".
  if (name.size() >= 1 && name.size() <= 3) {
    // Only a three-letter name of the form iXy takes its letter from the middle. A vector letter
    // with an unknown rest, as in "Jq", falls through and ends unknown.
    const bool imaginary = name.size() == 3 && name[0] == 'i' && name[2] == 'y';
    if (const auto v = vector_named(imaginary ? name[1] : name[0])) {
      const std::string_view rest = imaginary ? std::string_view("iy") : name.substr(1);
      const auto cartesian = [&](CartesianForm form) {
        return StandardOperator{.kind = StandardKind::cartesian, .vector = *v, .form = form};
      };
      if (rest.empty()) return StandardOperator{.kind = StandardKind::vector, .vector = *v};
      if (rest == "^2") return StandardOperator{.kind = StandardKind::square, .vector = *v};
      if (rest == "x") return cartesian(CartesianForm::x);
      if (rest == "iy") return cartesian(CartesianForm::iy);
      if (rest == "z") return cartesian(CartesianForm::z);
      if (rest == "+") return cartesian(CartesianForm::raising);
      if (rest == "-") return cartesian(CartesianForm::lowering);
    }
  }

  // r^K, r^KY_L, r^KC_L, Y_L, C_L.
  StandardOperator op;
  std::string_view rest = name;
  if (rest.starts_with("r^")) {
    rest.remove_prefix(2);
    // When all of rest is digits, npos is clamped to its size: "r^12" takes 12 and "r^2Y_2" takes
    // 2.
    const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
    const auto power = whole_number(rest.substr(0, digits));
    if (!power) {
      error = unknown(name);
      return std::nullopt;
    }
    if (*power > max_radial_power) {
      error = "the radial power of \"" + std::string(name) + "\" is above " + std::to_string(max_radial_power);
      return std::nullopt;
    }
    op.power = *power;
    rest.remove_prefix(digits);
    // r^K alone is the radial operator. Anything after it must be a multipole, so "r^2x" is
    // unknown.
    if (rest.empty()) {
      op.kind = StandardKind::radial;
      return op;
    }
  }
  // rest is the whole name or what follows r^K, so Y_2 and r^2Y_2 share this path.
  if (rest.size() >= 3 && (rest[0] == 'Y' || rest[0] == 'C') && rest[1] == '_') {
    const auto rank = whole_number(rest.substr(2));
    if (rank) {
      if (*rank > max_multipole_rank) {
        error = "the rank of \"" + std::string(name) + "\" is above " + std::to_string(max_multipole_rank);
        return std::nullopt;
      }
      op.kind = StandardKind::multipole;
      op.rank = *rank;
      op.racah = rest[0] == 'C';
      return op;
    }
  }
  error = unknown(name);
  return std::nullopt;
}

// best starts at 3, so only names within two edits count, with both sides folded. The first three
// at the best distance are kept, in the order of known. "Q2" is one edit from Y2 alone and at
// least two from all else, so only Y2 is offered.
std::vector<std::string> near_operator_names(std::string_view name, const std::vector<std::string>& known) {
  const std::string key = folded(name);
  std::size_t best = 3;
  for (const std::string& k : known) best = std::min(best, operator_name_distance(key, folded(k)));
  std::vector<std::string> near;
  for (const std::string& k : known)
    if (best <= 2 && near.size() < 3 && operator_name_distance(key, folded(k)) == best) near.push_back(k);
  return near;
}

std::string unknown_operator(std::string_view name, const std::vector<std::string>& near) {
  std::string text = "unknown operator \"";
  text.append(name).append("\"; did you mean ").append(alternatives(near)).append("?");
  return text;
}

// Ranks all known names by distance with case counting. stable_sort keeps the list order among
// ties, and the first count names are kept.
std::vector<std::string> nearest_operator_names(std::string_view name, std::size_t count) {
  std::vector<std::string> names = known_operator_names();
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return operator_name_distance(name, a) < operator_name_distance(name, b);
  });
  names.resize(std::min(count, names.size()));
  return names;
}

}  // namespace spme
