// The element engine: skipping by the selection rules loses no element,
// the number of threads changes no bit, and the values are the batch run's.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "elements/engine.hpp"
#include "elements/test_bases.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"

namespace spme {
namespace {

using testing::oscillator_basis;

// Equal bit for bit, NaN included.
void expect_same(const std::vector<ComputedOperator>& a, const std::vector<ComputedOperator>& b,
                 const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k].label, b[k].label) << what;
    ASSERT_EQ(a[k].elements.size(), b[k].elements.size()) << what << ' ' << a[k].label;
    for (std::size_t e = 0; e < a[k].elements.size(); ++e) {
      const Entry& x = a[k].elements[e];
      const Entry& y = b[k].elements[e];
      ASSERT_TRUE(x.row == y.row && x.column == y.column &&
                  std::bit_cast<std::uint64_t>(x.value) == std::bit_cast<std::uint64_t>(y.value))
          << what << ' ' << a[k].label << " entry " << e << ": (" << x.row << ',' << x.column << ") " << x.value
          << " against (" << y.row << ',' << y.column << ") " << y.value;
    }
  }
}

ElementRequest keep_every_non_zero(bool phase, bool sx_only) {
  ElementRequest request;
  request.thresholds.fill(0.0);  // every element that is not zero
  request.radial_phase = phase;
  request.sx_only = sx_only;
  return request;
}

std::size_t count(const std::vector<ComputedOperator>& ops) {
  std::size_t n = 0;
  for (const ComputedOperator& op : ops) n += op.elements.size();
  return n;
}

// Shells listed with m increasing, j = l - 1/2 first: other neighbours for
// the pair loop, and Jx/Jy steps above the diagonal.
std::vector<Orbit> reversed_shells(int max_quanta) {
  std::vector<Orbit> orbits = oscillator_basis(max_quanta, true);
  std::reverse(orbits.begin(), orbits.end());
  return orbits;
}

// The orbits of every shell scattered over the set: a row's candidates come
// from many shells at once, and no two neighbours of a column need share
// its shell.
std::vector<Orbit> shuffled_shells(int max_quanta) {
  std::vector<Orbit> orbits = oscillator_basis(max_quanta, true);
  std::mt19937 random(2026);
  std::shuffle(orbits.begin(), orbits.end(), random);
  return orbits;
}

struct BasisCase {
  std::string name;
  std::vector<Orbit> orbits;
};

std::vector<BasisCase> physical_cases() {
  return {
      {"N<=4, m>0 (mixed parity)", oscillator_basis(4, false)},
      {"N<=4, all m (mixed parity)", oscillator_basis(4, true)},
      {"N<=6 even, all m", oscillator_basis(6, true, 0)},
      {"N<=5 odd, m>0", oscillator_basis(5, false, 1)},
      {"N<=3 reversed, all m", reversed_shells(3)},
      {"N<=4 shuffled, all m", shuffled_shells(4)},
      // Large j and n, near the limits of the legacy values.
      {"high shells",
       {{1, 30, 31, 31},
        {1, 30, 31, 30},
        {1, 30, 30, 1},
        {2, 28, 29, 28},
        {2, 28, 29, -27},
        {48, 2, 3, 2},
        {47, 4, 5, 3},
        {49, 0, 1, 1},
        {48, 1, 2, 1},
        {1, 30, 31, 31}}},
  };
}

// Every pair the engine skips is a zero of the formulas: with a threshold
// of 0 it keeps exactly the non-zero elements that the pair-by-pair walk
// keeps, for every flag.
// Also for one block at a time, as compute's passes ask (a pass of r^2
// alone takes a walk of its own), and for exact values, whose walk skips
// the pairs of opposite parity too.
TEST(Engine, SkipsOnlyPairsWhoseElementsAreZero) {
  for (const BasisCase& c : physical_cases()) {
    ASSERT_TRUE(selection_rules_hold(c.orbits)) << c.name;
    for (const ValueKind values : {ValueKind::legacy, ValueKind::exact})
      for (const bool phase : {false, true})
        for (const bool sx_only : {false, true})
          for (const Block block : {Block::quadrupole, Block::angular_spin, Block::r_squared}) {
            for (const bool one_block : {false, true}) {
              ElementRequest request = keep_every_non_zero(phase, sx_only);
              request.values = values;
              if (one_block) {
                request.operators.reset();
                for (const BatchOperatorInfo& op : batch_operators)
                  if (op.block == block) request.operators.set(index_of(op.id));
              } else if (block != Block::quadrupole) {
                continue;  // every operator: once
              }
              const auto skipping = compute_elements(c.orbits, request, PairWalk::selection_rules);
              const auto every = compute_elements(c.orbits, request, PairWalk::every_pair);
              const std::string what = c.name + (values == ValueKind::exact ? ", exact" : ", legacy");
              expect_same(skipping, every, what);
              EXPECT_GT(count(every), 0u) << what;
            }
          }
  }
}

// Orbits that are not physical, or beyond the limits, give NaN and
// elements the rules would not predict: such a set is walked pair by pair.
TEST(Engine, WalksSetsWithHostileOrbitsPairByPair) {
  const std::vector<std::vector<Orbit>> hostile = {
      {{1, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 2, 2}},    // n = 0: NaN radial elements
      {{1, 1, 2, 2}, {1, 1, 2, 5}, {1, 1, 2, 1}},    // mh above jh
      {{1, 2, 3, 1}, {1, 2, 7, 1}, {2, 0, 1, 1}},    // jh not l or l + 1
      {{1, 2, -3, 1}, {1, 2, 3, 1}, {1, 0, 1, 1}},   // negative jh: NaN geometric factor
      {{1, 0, 1, 1}, {60, 0, 1, 1}, {59, 2, 3, 1}},  // beyond the limits: radial elements of 0 and inf
      {{1, -1, 0, 0}, {1, 1, 1, 1}, {1, 1, 2, 1}},   // negative l
  };
  for (std::size_t k = 0; k < hostile.size(); ++k) {
    std::vector<Orbit> orbits = oscillator_basis(2, true);
    orbits.insert(orbits.begin() + 3, hostile[k].begin(), hostile[k].end());
    EXPECT_FALSE(selection_rules_hold(orbits)) << k;
    const ElementRequest request = keep_every_non_zero(false, false);
    expect_same(compute_elements(orbits, request), compute_elements(orbits, request, PairWalk::every_pair),
                "hostile case " + std::to_string(k));
  }
  // The NaN of an n = 0 orbit reach pairs with every other orbit, also
  // those the selection rules would skip, as in the batch run's listings.
  std::vector<Orbit> orbits = {{1, 0, 1, 1}, {5, 0, 1, 1}, {0, 0, 1, 1}};
  const auto ops = compute_elements(orbits, keep_every_non_zero(false, false));
  bool nan_far_away = false;
  for (const ComputedOperator& op : ops)
    for (const Entry& e : op.elements) nan_far_away |= op.label == "Y0" && e.row == 3 && std::isnan(e.value);
  EXPECT_TRUE(nan_far_away);
}

TEST(Engine, OutputDoesNotDependOnTheNumberOfThreads) {
  // 1,140 orbits: enough rows for the pair loop to use the threads.
  const std::vector<Orbit> orbits = oscillator_basis(17, false);
  ASSERT_GE(orbits.size(), 1024u);
  ElementRequest request;
  request.thresholds = batch_thresholds();
  request.threads = 1;
  const auto one = compute_elements(orbits, request);
  for (const int threads : {2, 3}) {
    request.threads = threads;
    expect_same(one, compute_elements(orbits, request), std::to_string(threads) + " threads");
  }
  EXPECT_GT(count(one), 10000u);
}

// The values are those of the blocks the batch run calls, pair by pair.
TEST(Engine, ValuesAreTheBlocksOwn) {
  const std::vector<Orbit> orbits = oscillator_basis(3, true);
  ElementRequest request = keep_every_non_zero(true, false);
  const auto ops = compute_elements(orbits, request);
  ASSERT_EQ(ops.size(), 11u);
  for (const Entry& e : ops[0].elements) {  // Y0
    const QuadrupoleElements q = quadrupole_elements(prepare(orbits[static_cast<std::size_t>(e.row - 1)]),
                                                     prepare(orbits[static_cast<std::size_t>(e.column - 1)]), true);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q.y0), std::bit_cast<std::uint64_t>(e.value));
  }
  for (const Entry& e : ops[9].elements) {  // SZ
    const AngularSpinElements a = angular_spin_elements(prepare(orbits[static_cast<std::size_t>(e.row - 1)]),
                                                        prepare(orbits[static_cast<std::size_t>(e.column - 1)]), false);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.sz), std::bit_cast<std::uint64_t>(e.value));
  }
}

TEST(Engine, ThresholdsChoiceAndOrderOfOperators) {
  const std::vector<Orbit> orbits = oscillator_basis(2, false);
  ElementRequest request;
  request.thresholds = batch_thresholds();
  request.operators.reset();
  request.operators.set(index_of(BatchOperator::r)).set(index_of(BatchOperator::jx)).set(index_of(BatchOperator::sz));
  request.sx_only = true;  // leaves SZ out
  const auto ops = compute_elements(orbits, request);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].label, "JX");
  EXPECT_EQ(ops[1].label, "R");
  EXPECT_EQ(ops[1].threshold, 1e-7);
  for (const ComputedOperator& op : ops) {
    int previous_row = 0, previous_column = 0;
    for (const Entry& e : op.elements) {
      EXPECT_GE(e.row, e.column);
      EXPECT_TRUE(e.row > previous_row || (e.row == previous_row && e.column > previous_column));
      previous_row = e.row;
      previous_column = e.column;
    }
  }
  // A threshold above every element keeps none.
  request.thresholds.fill(1e9);
  for (const ComputedOperator& op : compute_elements(orbits, request)) EXPECT_TRUE(op.elements.empty());
}

}  // namespace
}  // namespace spme
