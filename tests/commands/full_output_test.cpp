// A command whose standard output refuses the bytes (a full disk, here
// /dev/full) fails with one line in one wording, the system's reason
// included, whichever command wrote and however much: a small report that
// fails when it is flushed at the end, or a large one that fails halfway.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

struct FullOutput {
  const char* name;
  const char* arguments;
  int status;
};
void PrintTo(const FullOutput& c, std::ostream* out) { *out << c.arguments; }

class StandardOutputFull : public ::testing::TestWithParam<FullOutput> {};

TEST_P(StandardOutputFull, SaysWhyInOneWording) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  copy_decks(reference_runs / "max", dir.path());
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  const auto result =
      run_in_dir(dir.path(), std::string("-c 'exec \"$0\" ") + GetParam().arguments + " >/dev/full' " + SPME_EXECUTABLE,
                 "/bin/sh");
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.err, "spme: standard output: cannot write: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, StandardOutputFull,
                         ::testing::Values(FullOutput{"compute_large", "compute --deck .", 1},
                                           FullOutput{"compute_small", "compute 0s1/2 --ops Y0", 1},
                                           FullOutput{"compute_json", "compute --deck . --format json", 1},
                                           FullOutput{"show_small", "show --set 1 --op JX --format csv", 1},
                                           FullOutput{"show_large", "show --format csv", 1},
                                           FullOutput{"show_table", "show", 1}, FullOutput{"diff", "diff . .", 2},
                                           FullOutput{"help", "--help", 1},
                                           FullOutput{"command_help", "compute --help", 1}),
                         [](const auto& info) { return info.param.name; });

// A file the command writes itself says the same, with its name.
TEST(FileFull, SvgSaysWhyInTheSameWording) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  copy_decks(reference_runs / "p_shell", dir.path());
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  const auto result = run_in_dir(dir.path(), "show --set 1 --op JX --svg /dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: /dev/full: cannot write: No space left on device\n");
}

}  // namespace
}  // namespace spme::testing
