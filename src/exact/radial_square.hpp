#pragma once
// The r^2 radial integral of two oscillator functions as sign and exact
// square in machine integers: a square root of a rational whose factorials
// cancel down to a few factors of the size of n and l.

#include <optional>

#include "exact/coupling_square.hpp"

namespace spme::exact {

// radial_r2(n1, l1, n2, l2) (n from 0) as sign sqrt(numerator /
// denominator), or nothing when the machine integers could overflow.
// Throws std::domain_error for a negative quantum number, as radial_r2.
std::optional<SquaredCoupling> radial_r2_square(int n1, int l1, int n2, int l2);

}  // namespace spme::exact
