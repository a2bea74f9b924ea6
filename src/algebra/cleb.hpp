#pragma once

namespace spme {

// Clebsch-Gordan coefficient <j1 m1 j2 m2 | j m> (Condon-Shortley phase) for
// integer and half-integer arguments, by Racah's formula in logarithms.
double cleb(double j1, double m1, double j2, double m2, double j, double m);

}  // namespace spme
