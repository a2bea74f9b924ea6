#pragma once
// Bases as users write them: the notation of shells (`0p3/2 1s0d N<=2`) and
// basis files with one orbit per line. Every basis that comes this way is a
// list of physical orbits, no orbit twice, each shell with mh decreasing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/orbit.hpp"
#include "core/standard_operator.hpp"
#include "support/error.hpp"

namespace spme {

// Which projections a shell contributes: only m > 0 (the time-reversal half
// that the decks hold), or every m.
enum class Projections { positive, all };

// A basis that cannot be read: where (the source, "basis" for the command
// line, or a file name; the line, 0 for none; the column of the offending
// character, 0 for none) and what.
class BasisError : public Error {
 public:
  BasisError(const std::string& source, long line, int column, const std::string& problem);
  const std::string& source() const noexcept { return location().file; }
  long line() const noexcept { return location().line; }
  int column() const noexcept { return location().columns.first; }
};

// The orbits of the shells named by `notation`, in the order given, each
// shell with mh decreasing. Throws BasisError.
std::vector<Orbit> parse_basis_notation(std::string_view notation, Projections projections);

// The orbits of a basis file, in file order, validated. Throws BasisError.
std::vector<Orbit> read_basis_file(const std::string& path);

// The projections of a basis in `scheme` when none are asked for: every m
// in the m-scheme, the decks' m > 0 in the half-basis and the j-scheme
// (whose orbitals keep the first orbit of each).
constexpr Projections default_projections(Scheme scheme) {
  return scheme == Scheme::m ? Projections::all : Projections::positive;
}

// "positive" or "all", the values of the option --projections.
std::optional<Projections> projections_named(std::string_view name);

// One line of a basis file: the orbit, the orbit value the line may carry
// after it (only `spme deck` writes values), and the line number.
struct BasisEntry {
  Orbit orbit;
  std::optional<double> value;
  long line = 0;
};

// The entries of a basis file, in file order, validated. Throws BasisError.
std::vector<BasisEntry> read_basis_entries(const std::string& path);

// A basis as a command takes it for one set: the notation of one operand,
// or (`from_file`) the name of a basis file. Throws BasisError.
std::vector<Orbit> read_basis(std::string_view operand, bool from_file, Projections projections);

// The j-scheme's basis of `orbits`: the first orbit of each orbital n l j,
// in the order of their first appearance. Its mh stands for no projection.
std::vector<Orbit> one_orbit_per_orbital(const std::vector<Orbit>& orbits);

}  // namespace spme
