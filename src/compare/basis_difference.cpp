// Whether the elements of two outputs of compute stand for the same matrix
// positions: the same scheme and conventions, and per set the same orbits
// in the same order.
#include <algorithm>
#include <set>

#include "compare/computed_output.hpp"
#include "output/component_name.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// Builds a clause from its parts: `what`, then A's value, " in A and ", B's value and " in B", as
// in "the scheme is j in A and half in B".
std::string in_a_and_b(std::string_view what, std::string_view a, std::string_view b) {
  std::string text(what);
  return text.append(" ").append(a).append(" in A and ").append(b).append(" in B");
}

// Pointers into `output.bases` for one set, in read order, valid as long as `output` is not
// changed. A set has two of them only when a deck pair's CSV gave it two bases that differ.
std::vector<const SetBasis*> bases_of(const ComputedOutput& output, int set) {
  std::vector<const SetBasis*> bases;
  for (const SetBasis& basis : output.bases)
    if (basis.set == set) bases.push_back(&basis);
  return bases;
}

// Two orbits match when n, l, jh and mh all agree; no label is compared.
bool same_orbit(const Orbit& x, const Orbit& y) { return x.n == y.n && x.l == y.l && x.jh == y.jh && x.mh == y.mh; }

}  // namespace

// Each check returns at once, so only the first difference is reported. The scheme comes first.
// For a scheme other than half come the radial phase, the convention (only in the j-scheme) and
// the length. Then each set in ascending order: its number of bases, the orbit count of each basis
// and the first orbit that differs.
std::string basis_difference(const ComputedOutput& a, const ComputedOutput& b) {
  const OutputConventions& x = a.conventions;
  const OutputConventions& y = b.conventions;
  if (x.scheme != y.scheme) return in_a_and_b("the scheme is", name_of(x.scheme), name_of(y.scheme));
  if (x.scheme != Scheme::half) {
    if (x.radial_phase != y.radial_phase)
      return in_a_and_b("the radial phase is", name_of(x.radial_phase), name_of(y.radial_phase));
    if (x.scheme == Scheme::j && x.convention != y.convention)
      return in_a_and_b("the convention is", name_of(x.convention), name_of(y.convention));
    // Compared with `!=`, so lengths that differ only in their last digit still count as
    // different.
    if (x.length != y.length)
      return in_a_and_b("the oscillator length is", shortest_text(x.length), shortest_text(y.length));
  }
  // The sets of both sides together, ascending. A set that only one side holds is still visited
  // and shows up with no orbits on the other side.
  std::set<int> sets;
  for (const ComputedOutput* output : {&a, &b})
    for (const SetBasis& basis : output->bases) sets.insert(basis.set);
  for (const int set : sets) {
    const std::string name = "set " + std::to_string(set);
    const std::vector<const SetBasis*> in_a = bases_of(a, set);
    const std::vector<const SetBasis*> in_b = bases_of(b, set);
    // A difference is reported here only when the two counts add up to more than two. For 1
    // against 0 or 2 against 0 the loop below reports the missing basis by its orbit count
    // instead, e.g. "set 4 has 12 orbits in A and 0 in B".
    if (in_a.size() != in_b.size() && in_a.size() + in_b.size() > 2)
      return in_a_and_b(name + " has", std::to_string(in_a.size()) + " bases",
                        std::to_string(in_b.size()));  // a deck pair's two bases of a set
    // Basis k of A is paired with basis k of B. A side without a basis k is compared as an empty
    // orbit list.
    for (std::size_t k = 0; k < std::max(in_a.size(), in_b.size()); ++k) {
      const std::vector<Orbit> none;
      const std::vector<Orbit>& orbits_a = k < in_a.size() ? in_a[k]->orbits : none;
      const std::vector<Orbit>& orbits_b = k < in_b.size() ? in_b[k]->orbits : none;
      // A later basis is named like "set 3 (its basis 2)"; the first is named just "set 3".
      const std::string which = k > 0 ? name + " (its basis " + std::to_string(k + 1) + ")" : name;
      // The counts must be checked first: the three-iterator std::mismatch reads as many orbits of
      // B as A has.
      if (orbits_a.size() != orbits_b.size())
        return in_a_and_b(which + " has",
                          std::to_string(orbits_a.size()) + (orbits_a.size() == 1 ? " orbit" : " orbits"),
                          std::to_string(orbits_b.size()));
      const auto differ = std::mismatch(orbits_a.begin(), orbits_a.end(), orbits_b.begin(), same_orbit);
      if (differ.first != orbits_a.end()) {
        // Counted from 1: a mismatch at the third orbit gives "orbit 3".
        const auto index = differ.first - orbits_a.begin() + 1;
        // Both labels use A's scheme, which equals B's after the first check.
        return in_a_and_b(which + " orbit " + std::to_string(index) + " is", basis_label(*differ.first, x.scheme),
                          basis_label(*differ.second, x.scheme));
      }
    }
  }
  // An empty clause means both sides' elements stand for the same matrix positions.
  return {};
}

}  // namespace spme
