#pragma once
// The integer arguments of the factorials in Racah's formula for the
// Clebsch-Gordan coefficient <j1 m1 j2 m2 | j m>, from doubled arguments,
// and the range of its alternating sum over z:
//
//   <j1 m1 j2 m2 | j m> = sqrt((2j + 1) (j1 + j2 - j)! (j1 - j2 + j)! (j2 + j - j1)! / (j1 + j2 + j + 1)!
//                              (j1 + m1)! (j1 - m1)! (j2 + m2)! (j2 - m2)! (j + m)! (j - m)!)
//                         sum_z (-1)^z / (z! (j1 + j2 - j - z)! (j1 - m1 - z)! (j2 + m2 - z)!
//                                         (j - j2 + m1 + z)! (j - j1 - m2 + z)!)
//
// Both the batch run's coefficient (in logarithms) and the exact one (in
// integers) evaluate it from these numbers. Valid once the selection rules
// hold (triangle, projections adding up, every j and m of the right kind).

#include <algorithm>

namespace spme {

struct RacahArguments {
  int j1_plus_j2_minus_j;
  int j1_minus_j2_plus_j;
  int j2_plus_j_minus_j1;
  int j_sum;  // j1 + j2 + j
  int j1_plus_m1;
  int j1_minus_m1;
  int j2_plus_m2;
  int j2_minus_m2;
  int j_plus_m;
  int j_minus_m;
  // The sum: every z from z_min to z_max leaves no factorial argument
  // negative; the last two factorials are of these plus z.
  int j_minus_j2_plus_m1;
  int j_minus_j1_minus_m2;
  int z_min;
  int z_max;
};

constexpr RacahArguments racah_arguments(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m) {
  RacahArguments a{};
  a.j1_plus_j2_minus_j = (two_j1 + two_j2 - two_j) / 2;
  a.j1_minus_j2_plus_j = (two_j1 - two_j2 + two_j) / 2;
  a.j2_plus_j_minus_j1 = (two_j2 + two_j - two_j1) / 2;
  a.j_sum = (two_j1 + two_j2 + two_j) / 2;
  a.j1_plus_m1 = (two_j1 + two_m1) / 2;
  a.j1_minus_m1 = (two_j1 - two_m1) / 2;
  a.j2_plus_m2 = (two_j2 + two_m2) / 2;
  a.j2_minus_m2 = (two_j2 - two_m2) / 2;
  a.j_plus_m = (two_j + two_m) / 2;
  a.j_minus_m = (two_j - two_m) / 2;
  a.j_minus_j2_plus_m1 = (two_j - two_j2 + two_m1) / 2;
  a.j_minus_j1_minus_m2 = (two_j - two_j1 - two_m2) / 2;
  a.z_min = std::max({0, -a.j_minus_j2_plus_m1, -a.j_minus_j1_minus_m2});
  a.z_max = std::min({a.j1_plus_j2_minus_j, a.j1_minus_m1, a.j2_plus_m2});
  return a;
}

}  // namespace spme
