#pragma once
// Exact radial matrix elements of r^2 between harmonic-oscillator states.

#include "exact/surd.hpp"

namespace spme::exact {

// <n1 l1 | r^2 | n2 l2> as the radial factor of the rank-2 operators
// (oscillator length 1, n counted from 0, without the phase (-1)^(n1 + n2)),
// exactly: zero when |l1 - l2| > 2, when the oscillator quanta 2n + l differ
// by more than 2, and between orbital momenta of opposite parity, which a
// multipole of rank 2 does not connect; otherwise the finite sum over
// Gamma values in which every sqrt(pi) of a half-integer Gamma value
// cancels, leaving a rational times the square root of a rational.
// n1, n2, l1, l2 >= 0.
Surd radial_r2(int n1, int l1, int n2, int l2);

}  // namespace spme::exact
