// Operator names on the command line without regard to case, where that
// names one operator: the output is that of the name as it is written.

#include <gtest/gtest.h>

#include <string>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

struct SameOperator {
  const char* name;
  const char* typed;    // the command line with the name in another case
  const char* written;  // the same with the name as it is written
};
void PrintTo(const SameOperator& c, std::ostream* out) { *out << c.typed; }

class OperatorNameCase : public ::testing::TestWithParam<SameOperator> {};

TEST_P(OperatorNameCase, GivesWhatTheWrittenNameGives) {
  ScratchDir dir;
  copy_decks(reference_runs / "p_shell", dir.path());
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  const auto typed = run_in_dir(dir.path(), GetParam().typed);
  const auto written = run_in_dir(dir.path(), GetParam().written);
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.err, "");
  EXPECT_GT(written.out.size(), 40u);
  EXPECT_EQ(typed.out, written.out);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OperatorNameCase,
    ::testing::Values(SameOperator{"compute_batch", "compute 0p --ops y2,sy,r", "compute 0p --ops Y2,SY,R"},
                      SameOperator{"compute_standard", "compute 0p --ops r^2y_2,jz,L.S",
                                   "compute 0p --ops r^2Y_2,Jz,l.s"},
                      SameOperator{"show_batch", "show --set 1 --op jx", "show --set 1 --op JX"},
                      SameOperator{"show_pass_two", "show --op r --format csv", "show --op R --format csv"}),
    [](const auto& info) { return info.param.name; });

TEST(OperatorNameCase, ShowRefusesWithTheNamesItMeant) {
  ScratchDir dir;
  const auto near = run_in_dir(dir.path(), "show --op Y5");
  EXPECT_EQ(near.status, 1);
  EXPECT_EQ(near.err.substr(0, near.err.find('\n')),
            "spme: show: --op: unknown operator \"Y5\"; did you mean Y0, Y1 or Y3?");
}

}  // namespace
}  // namespace spme::testing
