// The limits that spme compute enforces on the legacy values hold what they
// promise, measured against exact rational values: within them every
// coupling and radial element the blocks use keeps its relative error below
// legacy_relative_error; one step beyond, some does not.

#include <gtest/gtest.h>

#include "elements/legacy_accuracy.hpp"
#include "elements/legacy_limits.hpp"

namespace spme {
namespace {

TEST(LegacyLimits, CouplingsKeepTheirDigitsUpToTheLimitOfJ) {
  accuracy::Worst within;
  for (int two_j = 1; two_j <= 2 * legacy_limits.max_jh - 1; two_j += 2) accuracy::cleb_calls(two_j, within);
  EXPECT_LT(within.relative, legacy_relative_error);
  EXPECT_LT(within.zero, 1e-14);
  EXPECT_FALSE(within.not_finite);
  accuracy::Worst beyond;
  accuracy::cleb_calls(2 * legacy_limits.max_jh + 1, beyond);
  EXPECT_GT(beyond.relative, legacy_relative_error);
}

TEST(LegacyLimits, RadialElementsKeepTheirDigitsUpToTheLimitOfN) {
  accuracy::Worst even, odd;
  for (int quanta = 0; quanta <= legacy_limits.max_quanta; ++quanta) accuracy::radial_calls(quanta, even, odd);
  EXPECT_LT(even.relative, legacy_relative_error);
  EXPECT_LT(odd.relative, legacy_relative_error);
  accuracy::Worst beyond_even, beyond_odd;
  accuracy::radial_calls(legacy_limits.max_quanta + 1, beyond_even, beyond_odd);
  EXPECT_GT(std::max(beyond_even.relative, beyond_odd.relative), legacy_relative_error);
}

TEST(LegacyLimits, NamesTheBoundAnOrbitBreaks) {
  EXPECT_FALSE(legacy_limit_problem({50, 0, 1, 1}));        // N = 98
  const auto quanta = legacy_limit_problem({50, 1, 2, 1});  // N = 99
  ASSERT_TRUE(quanta);
  EXPECT_NE(quanta->find("N = 2(n - 1) + l = 99 is above 98"), std::string::npos) << *quanta;
  const auto j = legacy_limit_problem({1, 31, 32, 1});  // j = 63/2
  ASSERT_TRUE(j);
  EXPECT_NE(j->find("j = 63/2 is above 61/2"), std::string::npos) << *j;
  // Orbits that are not physical are the batch run's affair: no limit.
  EXPECT_FALSE(legacy_limit_problem({0, 0, 1, 1}));
  EXPECT_FALSE(legacy_limit_problem({99, 99, 1, 1}));
}

}  // namespace
}  // namespace spme
