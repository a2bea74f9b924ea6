#pragma once
// How the writers name one computed output and describe the run's scheme:
// the operator's name, with the component of a standard tensor ("r^2Y_2",
// "J_mu+1"), and the words each format records of the basis and
// conventions.

#include <string>

#include "core/orbit_label.hpp"
#include "elements/computed.hpp"

namespace spme {

// "Y0", "r^2", "r^2Y_2_mu-1", "J_mu0".
inline std::string component_name(const ComputedOperator& op) {
  std::string name = op.label;
  if (op.mu) name.append("_mu").append(*op.mu > 0 ? "+" : "").append(std::to_string(*op.mu));
  return name;
}

// The same without any character a shell treats specially ('^'), for
// file names: "r2Y_2_mu-1".
inline std::string component_file_stem(const ComputedOperator& op) {
  std::string name = component_name(op);
  std::erase(name, '^');
  return name;
}

// The label of a basis entry: the state, or in the j-scheme the orbital.
inline std::string basis_label(const Orbit& orbit, Scheme scheme) {
  return scheme == Scheme::j ? orbital_label(orbit) : orbit_label(orbit);
}
inline void append_basis_label(std::string& out, const Orbit& orbit, Scheme scheme) {
  scheme == Scheme::j ? append_orbital_label(out, orbit) : append_orbit_label(out, orbit);
}

// What the stored elements of a matrix are.
inline const char* triangle_text(Scheme scheme) {
  return scheme == Scheme::half ? "lower: row >= column; the upper triangle is not stored"
                                : "full: every row and column (both triangles)";
}

}  // namespace spme
