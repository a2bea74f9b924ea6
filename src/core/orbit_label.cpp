#include "core/orbit_label.hpp"

#include <charconv>
#include <string_view>

namespace spme {
namespace {

// s, p, d, f, then alphabetical from g on, skipping j and the letters
// already taken (p, s).
constexpr std::string_view letters = "spdfghiklmnoqrtuvwxyz";

void append_integer(std::string& out, int value) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_letter(std::string& out, int l) {
  if (const auto letter = orbital_letter(l)) {
    out.push_back(*letter);
    return;
  }
  out.append("(l=");
  append_integer(out, l);
  out.push_back(')');
}

// x as a fraction over 2 from the deck's k = x + 1/2: always an odd
// numerator.
void append_half(std::string& out, int k) {
  append_integer(out, 2 * k - 1);
  out.append("/2");
}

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

void append_orbital_label(std::string& out, const Orbit& orbit) {
  append_integer(out, orbit.n - 1);
  append_letter(out, orbit.l);
  append_half(out, orbit.jh);
}

void append_orbit_label(std::string& out, const Orbit& orbit) {
  append_orbital_label(out, orbit);
  out.append(" m=");
  append_half(out, orbit.mh);
}

std::string orbital_label(const Orbit& orbit) {
  std::string label;
  append_orbital_label(label, orbit);
  return label;
}

std::string orbit_label(const Orbit& orbit) {
  std::string label;
  append_orbit_label(label, orbit);
  return label;
}

}  // namespace spme
