#pragma once
// The selection rules of the standard operators between two orbitals
// (n counted from 0, j doubled), the one statement of them: the engine
// visits no pair they rule out, and the exact elements skip the work for
// such a pair. A pair they allow may still have a zero element.
//
//   the triangle of j, the rank and j' (rank: L of a multipole, 1 of J, L,
//     S and their forms, 0 of a scalar);
//   a multipole: l + L + l' even and the triangle of l, L, l'; where
//     r^K Y_L is a polynomial in x, y, z (K >= L, K - L even) the
//     oscillator quanta N = 2n + l at most K apart (not otherwise: Y_2
//     alone couples 0s to every d shell);
//   r^K: the same l (and j); with K even, N at most K apart;
//   p^2: the same l, N at most 2 apart;
//   J, L, S and their forms: the same n and l (J keeps j too);
//   N, H, J^2, L^2, S^2, l.s: the same orbital.

#include "core/standard_operator.hpp"

namespace spme {

bool may_connect(const StandardOperator& op, int n1, int l1, int two_j1, int n2, int l2, int two_j2);

}  // namespace spme
