// Gamma function of integer and half-integer arguments: pinned values,
// classification of arguments, accuracy, rejection and overflow.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "algebra/gam.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view message_text = "ARGUMENT IS NOT PROPER.  X = ";

int count_messages(const std::string& text) {
  int count = 0;
  for (std::size_t at = text.find(message_text); at != std::string::npos; at = text.find(message_text, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Gam, ExactValues) {
  struct Case {
    double x;
    double expected;
  };
  const std::vector<Case> cases = {
      {1.0, 1.0},
      {2.0, 1.0},
      {3.0, 2.0},
      {5.0, 24.0},
      // The half-integer values start from the root of 3.14159265358979, not
      // of the double nearest to pi, and differ from Gamma in the last digits.
      {1.5, 0.8862269254527576},  // 0x1.c5bf891b4ef67p-1
      {2.5, 1.3293403881791364},  // 0x1.544fa6d47b38dp+0
      // 2 * 3 * ... * 170 rounded after every factor, not the correctly
      // rounded 170!.
      {171.0, 7.257415615307994e306},
  };
  for (const Case& c : cases) EXPECT_EQ(gam(c.x), c.expected) << "gam(" << c.x << ")";
}

// An argument counts as the integer k = int(x + 0.1) when it is at most k,
// and as k + 1/2 when it lies strictly above k.
TEST(Gam, ClassificationOfArguments) {
  EXPECT_EQ(gam(0.9995), 1.0);  // accepted, counted as 1
  EXPECT_EQ(gam(1.95), 1.0);    // counted as 2
  EXPECT_EQ(gam(2.9), 2.0);     // counted as 3
  EXPECT_EQ(gam(2.3), gam(2.5));
  EXPECT_EQ(gam(2.8999), gam(2.5));
  EXPECT_EQ(gam(3.000001), gam(3.5));
  // The offset is 0.1 in single precision, 1.49e-9 above 0.1: this argument
  // reaches 3 only with the widened offset.
  EXPECT_EQ(gam(2.899999999), 2.0);
}

// The acceptance bound is 0.999 in single precision, widened: the double
// nearest to 0.999 lies below it, the next double above it is accepted.
TEST(Gam, AcceptanceBound) {
  const double bound = static_cast<double>(0.999f);
  EXPECT_EQ(bound, 0.9990000128746033);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(gam(bound)));
  EXPECT_EQ(count_messages(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(gam(std::nextafter(bound, 2.0)), 1.0);
}

TEST(Gam, RejectedArgumentsGiveNaNAndOneMessageEach) {
  const std::vector<double> rejected = {0.999, 0.5, 0.0, -0.0, -1.0, -2.5, -1e300, -inf, nan};
  for (const double x : rejected) {
    testing::internal::CaptureStderr();
    const double value = gam(x);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::isnan(value)) << "gam(" << x << ") = " << value;
    EXPECT_EQ(count_messages(written), 1) << "gam(" << x << ") wrote: " << written;
  }
}

TEST(Gam, AcceptedArgumentsWriteNothing) {
  testing::internal::CaptureStderr();
  for (const double x : {0.9995, 1.0, 1.5, 2.0, 7.5, 171.0, 200.0}) (void)gam(x);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// No guard against overflow: the products run into +infinity without a
// message. For 171.5 the last factor 341 is multiplied in before the halving
// and the intermediate value already exceeds the double range.
TEST(Gam, LargeArgumentsOverflowToInfinity) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(gam(172.0), inf);
  EXPECT_EQ(gam(171.5), inf);
  EXPECT_EQ(gam(1e6), inf);
  EXPECT_EQ(gam(2147483647.0), inf);
  EXPECT_EQ(gam(2147483647.5), inf);
  EXPECT_EQ(gam(1e300), inf);
  EXPECT_EQ(gam(inf), inf);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(std::isfinite(gam(170.5)));
}

// Accuracy against the library Gamma function over the whole finite range.
// The products are rounded once or twice per factor, and the half-integer
// values carry the 4e-16 relative error of their pi.
TEST(Gam, AgreesWithTgamma) {
  for (int k = 1; k <= 171; ++k) {
    const double integer = k;
    EXPECT_NEAR(gam(integer), std::tgamma(integer), 1e-13 * std::tgamma(integer)) << k;
    if (k <= 170) {
      const double half = k + 0.5;
      EXPECT_NEAR(gam(half), std::tgamma(half), 1e-13 * std::tgamma(half)) << half;
    }
  }
}

}  // namespace
}  // namespace spme

namespace spme {
namespace {

// While pass one runs, unit 2 is its listing file: the message lands there
// as one line of 40 columns and two empty lines.
TEST(GamMessage, ThreeLinesOnUnitTwo) {
  struct Case {
    double x;
    const char* first_line;
  };
  for (const Case& c :
       {Case{0.5, " ARGUMENT IS NOT PROPER.  X =    0.50000"}, Case{-1.0, " ARGUMENT IS NOT PROPER.  X =   -1.00000"},
        Case{0.999, " ARGUMENT IS NOT PROPER.  X =    0.99900"}}) {
    std::string listing;
    units().open_output(2, OutputUnit::to_memory("povel1.dat", listing));
    EXPECT_TRUE(std::isnan(gam(c.x)));
    units().close(2);
    EXPECT_EQ(listing, std::string(c.first_line) + "\n\n\n");
  }
}

// The tables behind gam_of and gam_of_half hold gam's own values, bit for
// bit, from 1 to past the overflow.
TEST(GamTables, SameBitsAsGam) {
  for (int n = 1; n <= 260; ++n) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(gam_of(n)), std::bit_cast<std::uint64_t>(gam(n))) << "gam_of(" << n << ")";
    EXPECT_EQ(std::bit_cast<std::uint64_t>(gam_of_half(n)), std::bit_cast<std::uint64_t>(gam(n + 0.5)))
        << "gam_of_half(" << n << ")";
  }
}

// Arguments that gam rejects go to gam: one message each, at every call.
TEST(GamTables, RejectedArgumentsStillWriteTheirMessage) {
  for (const int n : {0, -1, -7}) {
    testing::internal::CaptureStderr();
    const double integer = gam_of(n);
    const double half = gam_of_half(n);
    const double again = gam_of_half(n);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::isnan(integer));
    EXPECT_TRUE(std::isnan(half));
    EXPECT_TRUE(std::isnan(again));
    EXPECT_EQ(count_messages(written), 3) << "n = " << n << ": " << written;
  }
}

}  // namespace
}  // namespace spme
