// Measures how many digits the legacy cleb and radelm keep as the quantum
// numbers grow, against the exact values of exact_reference.hpp: per j the
// largest relative error of every coupling the element blocks ask for with
// orbits up to that j, per N the largest relative error of the radial
// elements between shells up to N. The figures go into docs/exact-values.md; the
// limits in src/elements/legacy_limits.hpp come from them.
//
// Usage: legacy_accuracy [MAX_J2 [MAX_N]]   (defaults 121 and 60: j <= 60.5)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "elements/legacy_accuracy.hpp"

namespace {

using spme::accuracy::cleb_calls;
using spme::accuracy::radial_calls;
using spme::accuracy::Worst;

void print(const char* what, int x, const Worst& w) {
  std::printf("%s %3d  %.2e  %.2e  %s\n", what, x, w.relative, w.zero, w.not_finite ? "not finite" : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int max_j2 = argc > 1 ? std::atoi(argv[1]) : 121;
  const int max_n = argc > 2 ? std::atoi(argv[2]) : 60;
  std::printf("cleb: 2j, largest relative error, largest value of an exact zero (orbits up to j)\n");
  Worst cumulative;
  for (int J1 = 1; J1 <= max_j2; J1 += 2) {
    Worst here;
    cleb_calls(J1, here);
    cumulative.relative = std::max(cumulative.relative, here.relative);
    cumulative.zero = std::max(cumulative.zero, here.zero);
    cumulative.not_finite = cumulative.not_finite || here.not_finite;
    print("2j", J1, cumulative);
  }
  std::printf("radelm: N, largest relative error (same parity; then opposite parity), shells up to N\n");
  Worst even_total, odd_total;
  for (int big_n = 0; big_n <= max_n; ++big_n) {
    radial_calls(big_n, even_total, odd_total);
    std::printf("N %3d  %.2e  %.2e  %s\n", big_n, even_total.relative, odd_total.relative,
                even_total.not_finite || odd_total.not_finite ? "not finite" : "");
  }
  return 0;
}
