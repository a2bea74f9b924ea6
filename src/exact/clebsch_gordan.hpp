#pragma once
// Exact Clebsch-Gordan coefficients.

#include "exact/surd.hpp"

namespace spme::exact {

// <j1 m1 j2 m2 | j m> (Condon-Shortley phase) from the doubled arguments
// (two_j1 = 2 j1, ...), exactly: Racah's formula as the square root of a
// ratio of factorials times a rational sum. Zero outside the selection
// rules (projections that do not add up, no triangle, j and m of different
// kinds, |m| > j, a negative j).
Surd clebsch_gordan(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m);

}  // namespace spme::exact
