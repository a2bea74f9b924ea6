// The one rule of a physical state: the first rule an orbit breaks, and
// the basis rules, the deck check's words, the legacy limits and the exact
// values all agreeing with it on every small orbit.

#include <gtest/gtest.h>

#include <optional>

#include "basis/validation.hpp"
#include "core/orbit.hpp"
#include "elements/legacy_limits.hpp"
#include "exact/physical_orbit.hpp"

namespace spme {
namespace {

struct RuleCase {
  Orbit orbit;
  std::optional<OrbitRule> first;
};

TEST(OrbitRule, FirstRuleBroken) {
  const RuleCase cases[] = {
      {{1, 0, 1, 1}, std::nullopt},                      // 0s1/2 m=1/2
      {{1, 0, 1, 0}, std::nullopt},                      // 0s1/2 m=-1/2
      {{3, 2, 2, -1}, std::nullopt},                     // 2d3/2 m=-3/2
      {{0, 0, 1, 1}, OrbitRule::n_from_one},             // n counts from 1
      {{0, -1, 5, 9}, OrbitRule::n_from_one},            // the first of several
      {{1, -1, 0, 1}, OrbitRule::l_not_negative},        // jh = l + 1, yet l < 0
      {{1, 1, 3, 1}, OrbitRule::jh_is_l_or_l_plus_one},  //
      {{1, 0, 0, 0}, OrbitRule::jh_at_least_one},        // jh = l = 0: j = -1/2
      {{1, 1, 2, 3}, OrbitRule::mh_within_j},            // m = 5/2 > j = 3/2
      {{1, 1, 2, -2}, OrbitRule::mh_within_j},           // m = -5/2
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(broken_orbit_rule(c.orbit), c.first)
        << c.orbit.n << ' ' << c.orbit.l << ' ' << c.orbit.jh << ' ' << c.orbit.mh;
    EXPECT_EQ(is_physical(c.orbit), !c.first);
  }
  // From a later rule on: l = -1, jh = 0 breaks l >= 0 and jh >= 1 (and mh).
  EXPECT_EQ(broken_orbit_rule({1, -1, 0, 1}, OrbitRule::jh_is_l_or_l_plus_one), OrbitRule::jh_at_least_one);
  EXPECT_EQ(broken_orbit_rule({1, 1, 2, 3}, OrbitRule::n_from_one), OrbitRule::mh_within_j);
}

TEST(OrbitRule, EveryUserAgrees) {
  for (int n = -1; n <= 3; ++n)
    for (int l = -2; l <= 3; ++l)
      for (int jh = -2; jh <= 5; ++jh)
        for (int mh = -5; mh <= 6; ++mh) {
          const Orbit o{n, l, jh, mh};
          const bool physical = is_physical(o);
          EXPECT_EQ(unphysical_reason(o).empty(), physical);
          EXPECT_EQ(!exact::why_not_exact(o).has_value(), physical);
          EXPECT_EQ(exact::has_exact_elements(o), physical);
          EXPECT_EQ(within_legacy_limits(o), physical);
        }
}

}  // namespace
}  // namespace spme
