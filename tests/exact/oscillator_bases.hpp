#pragma once
// The oscillator bases the standard operators' tests walk: every orbital
// |n l j> with N = 2n + l up to a bound, and every state |n l j m> of them.

#include <algorithm>
#include <string>
#include <vector>

#include "exact/standard_elements.hpp"

namespace spme::exact::test {

inline std::vector<Orbital> orbitals_up_to(int quanta) {
  std::vector<Orbital> orbitals;
  for (int big_n = 0; big_n <= quanta; ++big_n) {
    for (int l = big_n % 2; l <= big_n; l += 2) {
      for (int two_j = 2 * l + 1; two_j >= std::max(1, 2 * l - 1); two_j -= 2) {
        orbitals.push_back({(big_n - l) / 2, l, two_j});
      }
    }
  }
  return orbitals;
}

inline std::vector<State> states_of(const Orbital& o) {
  std::vector<State> states;
  for (int two_m = -o.two_j; two_m <= o.two_j; two_m += 2) states.push_back({o, two_m});
  return states;
}

inline std::vector<State> states_up_to(int quanta) {
  std::vector<State> states;
  for (const Orbital& o : orbitals_up_to(quanta)) {
    for (const State& s : states_of(o)) states.push_back(s);
  }
  return states;
}

inline std::string describe(const Orbital& o) {
  return "n " + std::to_string(o.n) + " l " + std::to_string(o.l) + " 2j " + std::to_string(o.two_j);
}

inline std::string describe(const State& s) { return describe(s.orbital) + " 2m " + std::to_string(s.two_m); }

}  // namespace spme::exact::test
