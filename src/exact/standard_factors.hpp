#pragma once
// The exact factors of the standard operators' elements between oscillator
// orbitals |n l j> = |(l 1/2) j> with the radial function positive near the
// origin: every reduced element is a radial factor, which depends on n and l
// of both orbitals, times an angular factor, which depends on l and j of
// both. Of a tensor (a multipole, J, L, S and their Cartesian and ladder
// forms) the angular factor is Edmonds' reduced element of its angular
// part; of a scalar it is the plain value, the same for every m.

#include "core/selection_rules.hpp"
#include "core/standard_operator.hpp"
#include "exact/exact_number.hpp"
#include "exact/surd.hpp"

namespace spme::exact {

// <n1 l1| radial part |n2 l2>: the radial integral of r^K for a multipole
// and for r^K (the latter only within one l), the closed form of p^2, 2n + l
// of N and 2n + l + 3/2 of H on the diagonal, and the delta of n and l of
// the purely angular operators.
ExactNumber radial_factor(const StandardOperator& op, int n1, int l1, int n2, int l2);

// The angular factor between (l1 1/2) j1 and (l2 1/2) j2, j doubled.
ExactNumber angular_factor(const StandardOperator& op, int l1, int two_j1, int l2, int two_j2);

// The factor of the spherical component V_mu in the Cartesian or ladder
// form of a vector V: V_x = (V_-1 - V_+1)/sqrt2, i V_y = -(V_+1 + V_-1)/sqrt2,
// V_z = V_0, V_+ = -sqrt2 V_+1, V_- = sqrt2 V_-1; zero for a component that
// does not enter.
Surd cartesian_factor(CartesianForm form, int mu);

}  // namespace spme::exact
