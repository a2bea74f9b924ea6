#pragma once
// Exact numbers as text, "-1/2 sqrt(3) + 5/7 / sqrt(pi)^1", for comparisons
// whose failures show the values: a Surd keeps its terms sorted by radicand
// with fractions in lowest terms, so two exact numbers are equal exactly
// when their texts are. (Zero is "0" whatever its divisions by sqrt(pi).)

#include <string>

#include "exact/exact_number.hpp"
#include "exact/surd.hpp"

namespace spme::exact::test {

inline std::string text(const Surd& x) {
  if (x.is_zero()) return "0";
  std::string out;
  for (const SurdTerm& t : x.terms()) {
    if (!out.empty()) out += " + ";
    out += t.coefficient.get_str();
    if (t.radicand != 1) out += " sqrt(" + t.radicand.get_str() + ')';
  }
  return out;
}

inline std::string text(const ExactNumber& x) {
  if (x.sum.is_zero() || x.root_pi_divisions == 0) return text(x.sum);
  return "(" + text(x.sum) + ") / sqrt(pi)^" + std::to_string(x.root_pi_divisions);
}

}  // namespace spme::exact::test
