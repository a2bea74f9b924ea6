#pragma once

namespace spme {

// Clebsch-Gordan coefficient <j1 m1 j2 m2 | j m> (Condon-Shortley phase) for
// integer and half-integer arguments, by Racah's formula in logarithms.
double cleb(double j1, double m1, double j2, double m2, double j, double m);

// The benchmarks' baseline build (SPME_CLEB_TABLE_PER_CALL, never used by the
// program or its tests) rebuilds the log-factorial table at every call of
// `cleb`, before anything else, and makes every call the element blocks
// write out: nothing is shared, remembered or skipped.
#ifdef SPME_CLEB_TABLE_PER_CALL
inline constexpr bool cleb_table_per_call = true;
#else
inline constexpr bool cleb_table_per_call = false;
#endif

}  // namespace spme
