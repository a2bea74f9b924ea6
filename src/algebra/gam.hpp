#pragma once

namespace spme {

// Gamma function of a positive integer or half-integer argument. An argument
// at or below 0.999 is rejected: its message goes to unit 2 and the result is
// a quiet NaN.
double gam(double x);

// gam(n) and gam(n + 1/2) for an integer n, bit for bit, from tables built
// once with gam's own products. An argument gam would reject, or one beyond
// the tables, goes to gam itself, message included.
double gam_of(int n);
double gam_of_half(int n);

}  // namespace spme
