#pragma once
// The factors of one standard operator's elements with one length factor,
// remembered by the quantum numbers they depend on: radial factors by n and
// l, angular factors by l and j (both exact, with their approximations),
// and the approximation of their product with the length by the pair of
// orbitals. The radial phase and the Wigner-Eckart convention are left to
// the caller, who applies them on top.

#include <gmpxx.h>

#include <cstdint>
#include <unordered_map>

#include "core/standard_operator.hpp"
#include "exact/approximation.hpp"
#include "exact/exact_number.hpp"
#include "exact/standard_elements.hpp"

namespace spme::exact {

// The orbitals a and b in 56 bits (n and l below 512, 2j below 1024), for
// keys of tables of pairs; the bits above are the caller's.
std::uint64_t pair_key(const Orbital& a, const Orbital& b);

class OperatorFactors {
 public:
  OperatorFactors(const StandardOperator& op, const mpq_class& length);

  bool is(const StandardOperator& op, const mpq_class& length) const { return op_ == op && length_ == length; }

  // Edmonds' reduced element of a tensor, the plain value of a scalar, times
  // the length factor, with the radial functions positive at the origin.
  ExactNumber exact(const Orbital& a, const Orbital& b);
  const Approximation& approximation(const Orbital& a, const Orbital& b);

  // Of a Cartesian or ladder form: the approximated factor of the spherical
  // component mu = -1, 0, 1 (zero where it does not enter).
  const Approximation& component_factor(int mu) const { return component_factors_[mu + 1]; }

  // Whole elements, once rounded, by the caller's keys.
  std::unordered_map<std::uint64_t, double>& rounded() { return rounded_; }

 private:
  struct Factor {
    ExactNumber exact;
    Approximation approximation;
  };
  const Factor& radial(int n1, int l1, int n2, int l2);
  const Factor& angular(int l1, int two_j1, int l2, int two_j2);

  StandardOperator op_;
  mpq_class length_;
  Approximation length_approximation_;
  Approximation component_factors_[3];
  std::unordered_map<std::uint64_t, Factor> radial_;
  std::unordered_map<std::uint64_t, Factor> angular_;
  std::unordered_map<std::uint64_t, Approximation> reduced_;
  std::unordered_map<std::uint64_t, double> rounded_;
};

}  // namespace spme::exact
