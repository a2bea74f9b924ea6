#pragma once
// Exact radial integrals of any power of r between oscillator states.

#include "exact/exact_number.hpp"

namespace spme::exact {

// <n1 l1|r^k|n2 l2> = int_0^inf R_n1l1(r) r^k R_n2l2(r) r^2 dr with
// R_nl(r) = N_nl r^l exp(-r^2/2) L_n^(l+1/2)(r^2), N_nl^2 = 2 n! / Gamma(n + l + 3/2)
// (oscillator length 1, n counted from 0, both functions positive near the
// origin), exactly: a rational times the square root of a rational, over
// sqrt(pi) once when k + l1 + l2 is odd. k, n1, l1, n2, l2 >= 0
// (std::domain_error otherwise).
ExactNumber radial_integral(int k, int n1, int l1, int n2, int l2);

}  // namespace spme::exact
