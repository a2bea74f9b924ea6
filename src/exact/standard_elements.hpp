#pragma once
// The exact elements of the standard one-body operators
// (core/standard_operator.hpp) between oscillator states, each correctly
// rounded to the nearest double (ties to even), an exact zero as +0.0.
// Conventions: docs/conventions.md. States are |n l j m> with n counted from
// 0, j and m given doubled.
//
// Every element is one term: a rational times the square root of a
// rational times pi^(-e/2), e = 0, 1 or 2. An m-scheme element of a tensor is
// its reduced element times a 3j symbol (Wigner-Eckart); of a Cartesian or
// ladder form, that of the one spherical component m - m' selects, times
// its factor; of a scalar, its reduced element over sqrt(2j + 1).
//
// One object per thread: it remembers the exact factors it works out
// (radial integrals, reduced elements, 3j symbols) and counts its rounding
// decisions.

#include <gmpxx.h>

#include <memory>

#include "core/standard_operator.hpp"
#include "exact/exact_number.hpp"
#include "exact/rounding_counts.hpp"
// The exact pieces, for the tests and for other exact code: radial_integral
// (<n1 l1|r^k|n2 l2>, both radial functions positive near the origin),
// three_j and six_j (from doubled arguments, zero outside their selection
// rules).
#include "exact/radial_power.hpp"
#include "exact/wigner_symbols.hpp"

namespace spme::exact {

// An orbital |n l j>: n from 0, two_j = 2j.
struct Orbital {
  int n = 0;
  int l = 0;
  int two_j = 1;
  friend bool operator==(const Orbital&, const Orbital&) = default;
};

// A state |n l j m>: two_m = 2m.
struct State {
  Orbital orbital;
  int two_m = 1;
};

// How the elements of one operator are taken: the radial phase, the
// Wigner-Eckart convention (j-scheme only) and the factor B^p of the
// oscillator length B, exactly (a double B is a rational).
struct ElementForm {
  RadialPhase phase = RadialPhase::origin;
  Convention convention = Convention::edmonds;
  mpq_class length_factor = 1;
};

class StandardElements {
 public:
  StandardElements();
  ~StandardElements();
  StandardElements(StandardElements&&) noexcept;
  StandardElements& operator=(StandardElements&&) noexcept;

  // <a|O_mu|b>: mu is the component of a tensor of rank > 0, ignored for a
  // scalar or a Cartesian or ladder form.
  ExactNumber m_scheme_exact(const StandardOperator& op, int mu, const State& a, const State& b,
                             const ElementForm& form);
  double m_scheme(const StandardOperator& op, int mu, const State& a, const State& b, const ElementForm& form);

  // <a||O||b> in the convention of `form`; refuses a Cartesian or ladder
  // form (std::invalid_argument).
  ExactNumber reduced_exact(const StandardOperator& op, const Orbital& a, const Orbital& b, const ElementForm& form);
  double reduced(const StandardOperator& op, const Orbital& a, const Orbital& b, const ElementForm& form);

  const RoundingCounts& counts() const;

 private:
  struct Caches;
  std::unique_ptr<Caches> caches_;
};

}  // namespace spme::exact
