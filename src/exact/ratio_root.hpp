#pragma once
// The square root of a ratio of two integers as a double-double, in a few
// floating-point operations and with a proven bound on its error: the fast
// path of the geometric factors, whose squares are such ratios.

#include <cstdint>

#include "exact/nearest_double.hpp"

namespace spme::exact {

// Integers up to this are exact doubles.
inline constexpr std::uint64_t ratio_root_limit = std::uint64_t{1} << 53;

// A bound on the relative error of root_of_ratio (the proof is in the
// source): 2^-103.
inline constexpr double ratio_root_error = 0x1p-103;

// 1/sqrt(pi) as a double-double: hi the nearest double, lo the nearest to
// the rest; within 2^-108 relative (a test checks it against MPFR).
inline constexpr DoubleDouble inverse_root_pi{0x1.20dd750429b6dp-1, 0x1.1ae3a914fed8p-57};

// sqrt(numerator / denominator) within ratio_root_error relative, as a
// normalised double-double (|lo| at most half an ulp of hi); both from 1 to
// ratio_root_limit.
DoubleDouble root_of_ratio(std::uint64_t numerator, std::uint64_t denominator);

}  // namespace spme::exact
