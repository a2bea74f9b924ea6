#pragma once
// The sweeps of the accuracy measurement: the largest relative error of the
// legacy cleb and radelm against exact_reference.hpp, over every call the
// element blocks make for orbits up to a given j or N.

#include <algorithm>
#include <cmath>

#include "algebra/cleb.hpp"
#include "algebra/radelm.hpp"
#include "elements/exact_reference.hpp"

namespace spme::accuracy {

struct Worst {
  double relative = 0.0;  // largest |legacy - exact| / |exact| over exact != 0
  double zero = 0.0;      // largest |legacy| where the exact value is 0
  bool not_finite = false;
  void add(double legacy, const mpf_class& exact) {
    if (!std::isfinite(legacy)) {
      not_finite = true;
      return;
    }
    if (exact == 0) {
      zero = std::max(zero, std::fabs(legacy));
      return;
    }
    const mpf_class difference = (mpf_class(legacy, spme::exact::precision) - exact) / exact;
    relative = std::max(relative, std::fabs(difference.get_d()));
  }
};

// The couplings of the blocks for orbits j1 (doubled J1) and every j2 up
// to J1: rank 2 with mu = 0, 1, 2 (the quadrupole block, C0 included) and
// the spin 1/2 with l (the spin block).
inline void cleb_calls(int J1, Worst& worst) {
  for (int J2 = std::max(1, J1 - 4); J2 <= J1; J2 += 2) {
    worst.add(spme::cleb(J1 / 2.0, 0.5, J2 / 2.0, -0.5, 2.0, 0.0), spme::exact::cleb(J1, 1, J2, -1, 4, 0));
    for (int mu = 0; mu <= 2; ++mu)
      for (int M1 = -J1; M1 <= J1; M1 += 2) {
        const int M2 = 2 * mu - M1;
        if (std::abs(M2) > J2) continue;
        worst.add(spme::cleb(J1 / 2.0, M1 / 2.0, J2 / 2.0, M2 / 2.0, 2.0, mu),
                  spme::exact::cleb(J1, M1, J2, M2, 4, 2 * mu));
      }
  }
  // Spin: <1/2 ms l ml | j m> for l = j -+ 1/2.
  for (const int L2 : {J1 - 1, J1 + 1})
    for (int M = -J1; M <= J1; M += 2)
      for (const int MS : {-1, 1}) {
        const int ML = M - MS;
        if (std::abs(ML) > L2) continue;
        worst.add(spme::cleb(0.5, MS / 2.0, L2 / 2.0, ML / 2.0, J1 / 2.0, M / 2.0),
                  spme::exact::cleb(1, MS, L2, ML, J1, M));
      }
}

// The radial elements between shell N (every l) and the shells N - 2 .. N.
inline void radial_calls(int big_n, Worst& worst, Worst& odd) {
  for (int l1 = big_n % 2; l1 <= big_n; l1 += 2) {
    const int n1 = (big_n - l1) / 2;
    for (int l2 = std::max(0, l1 - 2); l2 <= l1 + 2; ++l2)
      for (int n2 = 0; 2 * n2 + l2 <= big_n; ++n2) {
        if (big_n - (2 * n2 + l2) > 2) continue;
        const mpf_class exact = spme::exact::radial(2, n1, l1, n2, l2);
        const double a = spme::radelm(2, n1, l1, n2, l2);
        const double b = spme::radelm(2, n2, l2, n1, l1);
        Worst& into = (l1 + l2) % 2 == 0 ? worst : odd;
        into.add(a, exact);
        into.add(b, spme::exact::radial(2, n2, l2, n1, l1));
      }
  }
}

}  // namespace spme::accuracy
