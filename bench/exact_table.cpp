// The table of what the legacy arithmetic costs against the exact values:
// per operator, over every pair of a basis, the largest relative error of
// the legacy element, how many six-digit listing values differ from the
// six digits of the correctly rounded exact value, and how many listed
// elements exist only because the legacy quadrupole and r^2 formulas have
// no parity rule. Bases: the maximal deck (its four sets, its flags) and
// all orbits with m > 0 and 2(n - 1) + l <= 12, 20, 30.
//
// Usage: exact_table [DECK_DIR]   (default: the maximal reference deck)

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "algebra/radelm.hpp"
#include "decks/deck.hpp"
#include "exact/exact_elements.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "records/fields.hpp"
#include "records/unit_scope.hpp"
#include "records/units.hpp"

namespace {

// The order Y0, Y1, Y3, Y2, Y4 matches the l5 and e5 arrays in tally_set. Indices 5 to 9 hold the
// angular-momentum and spin block and index 10 holds r^2, so each tally[op] is printed under
// labels[op].
constexpr std::array<const char*, 11> labels = {"Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ", "R"};

// One operator's counts, summed over every set of a basis: the largest relative error (only where
// exact is non-zero), the listed values whose six-digit renderings differ, the listings due only
// to parity, and the exact values at or above the threshold.
struct Tally {
  double worst_relative = 0.0;
  long six_digit_differences = 0;
  long parity_only = 0;
  long listed_exact = 0;
};

struct Basis {
  std::string name;
  std::vector<std::vector<spme::Orbit>> sets;    // pass one sets
  std::vector<std::vector<spme::Orbit>> r_sets;  // pass two sets
  bool phase_one = false;
  bool phase_two = false;
};

// For l = 0 only jh = 1 is produced; every other l gives jh = l and l + 1. Each jh gives mh from
// jh down to 1. With quanta = 0 this yields the single orbit {1, 0, 1, 1}.
std::vector<spme::Orbit> shell_basis(int quanta) {
  std::vector<spme::Orbit> orbits;
  for (int n = 1; 2 * (n - 1) <= quanta; ++n) {
    for (int l = 0; 2 * (n - 1) + l <= quanta; ++l) {
      for (int jh = std::max(l, 1); jh <= l + 1; ++jh) {
        for (int mh = jh; mh >= 1; --mh) orbits.push_back({n, l, jh, mh});
      }
    }
  }
  return orbits;
}

// Unit 1 must be opened before read_deck reads from it. Sets with no orbits are dropped, and
// `phase` receives the deck's radial-phase flag.
std::vector<std::vector<spme::Orbit>> deck_sets(const std::string& path, spme::DeckKind kind, bool& phase) {
  spme::units().open_input(1, spme::InputUnit::open_file(path));
  const spme::UnitScope scope(1);
  const spme::Deck deck = spme::read_deck(1, kind);
  phase = deck.radial_phase();
  std::vector<std::vector<spme::Orbit>> sets;
  for (const auto& set : deck.sets) {
    if (!set.orbits.empty()) sets.push_back(set.orbits);
  }
  return sets;
}

// Renders in the listing's 13-wide, six-digit D field, so two values compare equal exactly when a
// listing would print them the same.
std::string six_digits(double x) {
  std::string text;
  spme::render_exponent(text, x, 13, 6, 'D');
  return text;
}

// With threshold 1e-10, legacy 3e-10, exact 0 and opposite parity, parity_only is incremented and
// the function returns. The value adds no relative error and no six-digit difference.
void record(Tally& t, double legacy, double exact, bool opposite_parity, double threshold) {
  const bool legacy_listed = std::abs(legacy) >= threshold;
  const bool exact_listed = std::abs(exact) >= threshold;
  if (exact_listed) ++t.listed_exact;
  if (exact != 0.0) {
    t.worst_relative = std::max(t.worst_relative, std::abs(legacy - exact) / std::abs(exact));
  } else if (legacy_listed && opposite_parity) {
    ++t.parity_only;
    return;
  }
  if (legacy_listed && exact_listed && six_digits(legacy) != six_digits(exact)) ++t.six_digit_differences;
}

// There is one ExactElements per set. prepared[i] corresponds to orbits[i], and only pairs with k
// <= i are visited.
void tally_set(const std::vector<spme::Orbit>& orbits, bool phase, std::array<Tally, 11>& tally, bool pass_one,
               bool pass_two) {
  spme::exact::ExactElements exact;
  std::vector<spme::PreparedOrbit> prepared;
  for (const auto& o : orbits) prepared.push_back(spme::prepare(o));
  for (std::size_t i = 0; i < orbits.size(); ++i) {
    for (std::size_t k = 0; k <= i; ++k) {
      const spme::Orbit& a = orbits[i];
      const spme::Orbit& b = orbits[k];
      // Pairs beyond the reach of every operator: both arithmetics give +0.0.
      const bool near = std::abs(2 * (a.n - b.n) + a.l - b.l) <= 2 && std::abs(a.l - b.l) <= 2;
      if (!near) continue;
      const bool odd = (a.l + b.l) % 2 != 0;
      if (pass_one) {
        const spme::QuadrupoleElements lq = spme::quadrupole_elements(prepared[i], prepared[k], phase);
        const spme::QuadrupoleElements eq = exact.quadrupole(a, b, phase);
        // y3 comes before y2 so that indices 0 to 4 line up with labels.
        const double l5[5] = {lq.y0, lq.y1, lq.y3, lq.y2, lq.y4};
        const double e5[5] = {eq.y0, eq.y1, eq.y3, eq.y2, eq.y4};
        for (int op = 0; op < 5; ++op) record(tally[op], l5[op], e5[op], odd, 1e-10);
        // This block always runs with phase false. Its parity flag is also false, so its
        // zero-exact elements never count as parity-only.
        const spme::AngularSpinElements ls = spme::angular_spin_elements(prepared[i], prepared[k], false);
        const spme::AngularSpinElements es = exact.angular_spin(a, b, false);
        const double ll[5] = {ls.jx, ls.jy, ls.sx, ls.sy, ls.sz};
        const double el[5] = {es.jx, es.jy, es.sx, es.sy, es.sz};
        for (int op = 0; op < 5; ++op) record(tally[5 + op], ll[op], el[op], false, 1e-10);
      }
      if (pass_two) {
        // radelm counts n from 0. Under the radial phase the legacy value is negated when n sums
        // to an odd number, for example n = 1 and n = 2. Its listing threshold is 1e-7, not 1e-10.
        double legacy = spme::radelm(2, a.n - 1, a.l, b.n - 1, b.l);
        if (phase && (a.n + b.n) % 2 != 0) legacy = -legacy;
        record(tally[10], legacy, exact.r_squared(a, b, phase), odd, 1e-7);
      }
    }
  }
}

void print(const std::string& name, const std::array<Tally, 11>& tally) {
  std::printf(
      "\n%s\n\n| operator | largest relative error of legacy | six-digit values that differ | elements only from the "
      "missing parity rule | exact elements listed |\n|---|---|---|---|---|\n",
      name.c_str());
  for (std::size_t op = 0; op < labels.size(); ++op) {
    const Tally& t = tally[op];
    std::printf("| %s | %.2e | %ld | %ld | %ld |\n", labels[op], t.worst_relative, t.six_digit_differences,
                t.parity_only, t.listed_exact);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string deck = argc > 1 ? argv[1] : SPME_REFERENCE_MAX;
  {
    bool phase_one = false;
    bool phase_two = false;
    const auto sets = deck_sets(deck + "/tamu.dat", spme::DeckKind::pass_one, phase_one);
    const auto r_sets = deck_sets(deck + "/tamur.dat", spme::DeckKind::pass_two, phase_two);
    std::array<Tally, 11> tally{};
    // Every deck set adds into one tally. Pass-one sets fill only indices 0 to 9 and pass-two sets
    // fill only index 10.
    for (const auto& set : sets) tally_set(set, phase_one, tally, true, false);
    for (const auto& set : r_sets) tally_set(set, phase_two, tally, false, true);
    print("maximal deck " + deck, tally);
  }
  // Each N basis gets a fresh tally, both blocks, and phase false.
  for (int quanta : {12, 20, 30}) {
    std::array<Tally, 11> tally{};
    tally_set(shell_basis(quanta), false, tally, true, true);
    print("N <= " + std::to_string(quanta) + " (m > 0)", tally);
  }
  return 0;
}
