#pragma once
// Exact Wigner 3j and 6j symbols from doubled arguments (two_j = 2j).

#include "exact/surd.hpp"

namespace spme::exact {

// The 3j symbol (j1 j2 j3; m1 m2 m3), Condon-Shortley phase, from the
// Clebsch-Gordan coefficient it is a multiple of; zero outside its selection
// rules (m1 + m2 + m3 != 0, no triangle, |m| > j, j and m of different
// kinds).
Surd three_j(int two_j1, int two_j2, int two_j3, int two_m1, int two_m2, int two_m3);

// The 6j symbol {j1 j2 j3; j4 j5 j6} by Racah's formula; zero unless each of
// the triads (j1 j2 j3), (j1 j5 j6), (j4 j2 j6), (j4 j5 j3) is a triangle
// with an integer sum.
Surd six_j(int two_j1, int two_j2, int two_j3, int two_j4, int two_j5, int two_j6);

}  // namespace spme::exact
