#include "core/orbit_label.hpp"

#include <string_view>

namespace spme {
namespace {

// s, p, d, f, then alphabetical from g on, skipping j and the letters
// already taken (p, s).
constexpr std::string_view letters = "spdfghiklmnoqrtuvwxyz";

std::string letter_of(int l) {
  if (const auto letter = orbital_letter(l)) return std::string(1, *letter);
  return "(l=" + std::to_string(l) + ")";
}

// x as a fraction over 2 from the deck's k = x + 1/2: always an odd
// numerator.
std::string half_of(int k) { return std::to_string(2 * k - 1) + "/2"; }

}  // namespace

std::optional<char> orbital_letter(int l) {
  if (l >= 0 && static_cast<std::size_t>(l) < letters.size()) return letters[static_cast<std::size_t>(l)];
  return std::nullopt;
}

std::optional<int> orbital_momentum(char letter) {
  const std::size_t at = letters.find(letter);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

std::string orbital_label(const Orbit& orbit) {
  return std::to_string(orbit.n - 1) + letter_of(orbit.l) + half_of(orbit.jh);
}

std::string orbit_label(const Orbit& orbit) { return orbital_label(orbit) + " m=" + half_of(orbit.mh); }

}  // namespace spme
