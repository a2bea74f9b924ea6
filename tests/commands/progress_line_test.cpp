// The progress line of long computations: nothing within the first second
// or when not asked for, then rows, rate and time left, erased at the end.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "commands/progress_line.hpp"

namespace {

TEST(ProgressLine, ShowsOnlyAfterASecondAndOnlyWhenAskedFor) {
  ::testing::internal::CaptureStderr();
  {
    spme::ProgressLine quiet(100, false);
    spme::ProgressLine shown(100, true);
    quiet.update(10);
    shown.update(10);  // within the first second: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    quiet.update(50);
    shown.update(50);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("spme: compute: 10 of"), std::string::npos) << err;
  EXPECT_NE(err.find("\rspme: compute: 50 of 100 rows, "), std::string::npos) << err;
  EXPECT_NE(err.find(" rows/s, "), std::string::npos) << err;
  EXPECT_NE(err.find(" s left"), std::string::npos) << err;
  // One line only (the quiet one wrote nothing), erased when done.
  EXPECT_EQ(err.find("spme: compute:", err.find("spme: compute:") + 1), std::string::npos) << err;
  EXPECT_EQ(err.substr(err.size() - 4), "\r\033[K");
}

}  // namespace
