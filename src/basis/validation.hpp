#pragma once
// The rules every basis that reaches spme through the notation or a basis
// file obeys: physical orbits only, none twice, and within each shell
// (n, l, jh) mh decreasing in list order. The last rule is what keeps every
// Jx/Jy element: the angular-momentum block stores the element between two
// orbits of a shell only at the row of the orbit with the lower mh, so a
// shell listed with mh increasing loses them without a word.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/orbit.hpp"

namespace spme {

// Where one orbit of a basis was given: a line of a file (column 0), or a
// column of a notation (line 1).
struct BasisPlace {
  long line = 0;
  int column = 0;
};

// Why `orbit` is not a physical state, or an empty string when it is one.
std::string unphysical_reason(const Orbit& orbit);

// "1 1 2 1 (0p3/2 m=1/2)": the deck's four integers, with the label when
// the orbit is a physical state.
std::string orbit_description(const Orbit& orbit);

// The rules applied orbit by orbit as a basis grows, so that a notation
// repeating a large shell stops at its first repeated orbit rather than
// after expanding all of it.
class BasisRules {
 public:
  // `place(i)` says where orbit i was given in `source`, and `suffix` ends
  // every message (the quoted notation of an operand).
  BasisRules(std::string source, std::function<BasisPlace(std::size_t)> place, std::string suffix = {});
  // Takes the next orbit of the basis; throws BasisError when it breaks a
  // rule.
  void add(const Orbit& orbit);

 private:
  std::string source_;
  std::function<BasisPlace(std::size_t)> place_;
  std::string suffix_;
  // Hashes a tuple of quantum numbers (the tables below hold every orbit of
  // a basis of thousands).
  struct QuantumHash {
    template <class... Ints>
    std::size_t operator()(const std::tuple<Ints...>& key) const {
      std::uint64_t hash = 0;
      std::apply([&](auto... x) { ((hash = (hash ^ static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15u), ...); },
                 key);
      return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
  };
  std::vector<int> mh_;  // per orbit taken, its mh
  std::unordered_map<std::tuple<int, int, int>, std::size_t, QuantumHash> last_of_shell_;
  std::unordered_map<std::tuple<int, int, int, int>, std::size_t, QuantumHash> first_of_orbit_;
};

// Throws BasisError at the place of the first orbit, in list order, that
// breaks a rule; `place(i)` says where orbit i was given in `source`, and
// `suffix` ends the message (the quoted notation of an operand).
void validate_basis(std::span<const Orbit> orbits, const std::string& source,
                    const std::function<BasisPlace(std::size_t)>& place, std::string_view suffix = {});

}  // namespace spme
