#pragma once

namespace spme {

// Gamma function of a positive integer or half-integer argument. An argument
// at or below 0.999 is rejected: its message goes to unit 2 and the result is
// a quiet NaN.
double gam(double x);

}  // namespace spme
