// Rendering and parsing of single fields: tables of (value, descriptor,
// expected text) and (field text, decimals, expected double), the latter
// compared bit for bit so that the sign of a zero counts.

#include "records/fields.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace spme {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double dbl_max = std::numeric_limits<double>::max();
constexpr double dbl_min = std::numeric_limits<double>::min();            // 0x1p-1022
constexpr double denorm_min = std::numeric_limits<double>::denorm_min();  // 0x1p-1074

// ---------------------------------------------------------------- output

struct RenderCase {
  char edit;  // I, F, E, D
  int width;
  int decimals;
  double value;
  const char* expected;
};

std::string render(const RenderCase& c) {
  std::string out;
  switch (c.edit) {
    case 'I':
      render_integer(out, static_cast<long long>(c.value), c.width);
      break;
    case 'F':
      render_fixed(out, c.value, c.width, c.decimals);
      break;
    default:
      render_exponent(out, c.value, c.width, c.decimals, c.edit);
      break;
  }
  return out;
}

std::string describe(const RenderCase& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%c%d.%d of %.17g (%a)", c.edit, c.width, c.decimals, c.value, c.value);
  return text;
}

void expect_rendered(const std::vector<RenderCase>& cases) {
  for (const RenderCase& c : cases) EXPECT_EQ(render(c), c.expected) << describe(c);
}

TEST(RenderInteger, RightAlignedOrAsterisks) {
  expect_rendered({
      {'I', 2, 0, 5, " 5"},
      {'I', 2, 0, -3, "-3"},
      {'I', 2, 0, 0, " 0"},
      {'I', 2, 0, 99, "99"},
      {'I', 2, 0, -9, "-9"},
      {'I', 2, 0, 100, "**"},
      {'I', 2, 0, -10, "**"},
      {'I', 3, 0, 999, "999"},
      {'I', 3, 0, -99, "-99"},
      {'I', 3, 0, 124, "124"},
      {'I', 3, 0, 0, "  0"},
      {'I', 3, 0, 1000, "***"},
      {'I', 3, 0, -100, "***"},
      {'I', 1, 0, 0, "0"},
      {'I', 1, 0, 9, "9"},
      {'I', 1, 0, 10, "*"},
      {'I', 1, 0, -1, "*"},
      {'I', 11, 0, -2147483648.0, "-2147483648"},
      {'I', 10, 0, -2147483648.0, "**********"},
  });
}

TEST(RenderFixed, ExamplesOfTheListingFields) {
  expect_rendered({
      // F4.1, the projection table.
      {'F', 4, 1, 0.5, " 0.5"},
      {'F', 4, 1, -0.5, "-0.5"},
      {'F', 4, 1, 10.5, "10.5"},
      {'F', 4, 1, -10.5, "****"},
      {'F', 4, 1, -0.04, "-0.0"},  // rounds to zero and keeps its sign
      {'F', 4, 1, 0.04, " 0.0"},
      {'F', 4, 1, 0.0, " 0.0"},
      {'F', 4, 1, -0.0, "-0.0"},
      {'F', 4, 1, 1.5, " 1.5"},
      {'F', 4, 1, 99.94, "99.9"},
      {'F', 4, 1, 9.96, "10.0"},   // carry into a new integer digit
      {'F', 4, 1, 99.96, "****"},  // carry past the field
      {'F', 4, 1, -9.96, "****"},
      // F12.8, orbit values in the listing file.
      {'F', 12, 8, 1.23456, "  1.23456000"},
      {'F', 12, 8, -1.23456, " -1.23456000"},
      {'F', 12, 8, 0.70710678118654757, "  0.70710678"},
      {'F', 12, 8, -99.5, "-99.50000000"},
      {'F', 12, 8, 999.123456789, "999.12345679"},
      {'F', 12, 8, 1000.0, "************"},
      {'F', 12, 8, 0.999999996, "  1.00000000"},
      // F10.5, the message of gam.
      {'F', 10, 5, 0.5, "   0.50000"},
      {'F', 10, 5, -1.0, "  -1.00000"},
      {'F', 10, 5, 9.99995, "   9.99995"},
      {'F', 10, 5, 9.999996, "  10.00000"},
      {'F', 10, 5, 9999.99999, "9999.99999"},
      {'F', 10, 5, -999.99999, "-999.99999"},
      {'F', 10, 5, -9999.99999, "**********"},
      {'F', 10, 5, 99999.999996, "**********"},  // 100000.00000 after the carry
      {'F', 10, 5, -0.000004, "  -0.00000"},
      {'F', 10, 5, -0.0, "  -0.00000"},
      {'F', 10, 5, 1e-99, "   0.00000"},
      {'F', 10, 5, denorm_min, "   0.00000"},
      {'F', 10, 5, -denorm_min, "  -0.00000"},
      {'F', 10, 5, 1e99, "**********"},
      {'F', 10, 5, dbl_max, "**********"},
  });
}

TEST(RenderFixed, LeadingZeroGoesWhenOneColumnShort) {
  expect_rendered({
      {'F', 3, 1, -0.5, "-.5"},
      {'F', 3, 1, 0.5, "0.5"},
      {'F', 2, 1, 0.5, ".5"},
      {'F', 3, 1, -0.04, "-.0"},
      {'F', 3, 1, -0.0, "-.0"},
      {'F', 2, 1, -0.5, "**"},   // still too long without the zero
      {'F', 3, 1, -1.5, "***"},  // the integer part is not zero
      {'F', 1, 1, 0.5, "*"},
      {'F', 7, 5, -0.5, "-.50000"},
      {'F', 8, 5, -0.5, "-0.50000"},
  });
}

TEST(RenderFixed, NoDecimalsKeepsThePoint) {
  expect_rendered({
      {'F', 3, 0, 2.0, " 2."},
      {'F', 3, 0, 0.4, " 0."},
      {'F', 3, 0, -2.0, "-2."},
      {'F', 3, 0, 99.6, "***"},
      {'F', 2, 0, -0.4, "-."},
  });
}

TEST(RenderExponent, ExamplesAndCarries) {
  std::vector<RenderCase> cases = {
      {'E', 13, 6, 1.5, " 0.150000E+01"},
      {'E', 13, 6, -0.70710678, "-0.707107E+00"},
      {'E', 13, 6, 0.0, " 0.000000E+00"},
      {'E', 13, 6, -0.0, "-0.000000E+00"},
      {'E', 13, 6, 1.0e-7, " 0.100000E-06"},
      {'E', 13, 6, 999999.7, " 0.100000E+07"},  // carry raises the exponent
      {'E', 13, 6, 0.9999996, " 0.100000E+01"},
      {'E', 13, 6, -0.9999996, "-0.100000E+01"},
      {'E', 13, 6, 0.9999994, " 0.999999E+00"},
      {'E', 13, 6, 9.99995, " 0.999995E+01"},
      {'E', 13, 6, 9.9999996, " 0.100000E+02"},
      {'E', 13, 6, 0.1, " 0.100000E+00"},
      {'E', 13, 6, 1.0, " 0.100000E+01"},
      {'E', 13, 6, 123456789.0, " 0.123457E+09"},
      {'E', 13, 6, -3.0e-15, "-0.300000E-14"},
      // Exponent ranges: a letter and two digits up to 99, then three
      // digits and no letter.
      {'E', 13, 6, 1e98, " 0.100000E+99"},
      {'E', 13, 6, 9.999994e98, " 0.999999E+99"},
      {'E', 13, 6, 9.999996e98, " 0.100000+100"},  // the carry crosses 99
      {'E', 13, 6, 1e99, " 0.100000+100"},
      {'E', 13, 6, -1e99, "-0.100000+100"},
      {'E', 13, 6, 1e-99, " 0.100000E-98"},
      {'E', 13, 6, 1e-100, " 0.100000E-99"},
      {'E', 13, 6, 1e-101, " 0.100000-100"},
      {'E', 13, 6, 2.5e-120, " 0.250000-119"},
      {'E', 13, 6, 1e-300, " 0.100000-299"},
      {'E', 13, 6, -1e-300, "-0.100000-299"},
      {'E', 13, 6, dbl_min, " 0.222507-307"},
      {'E', 13, 6, denorm_min, " 0.494066-323"},
      {'E', 13, 6, -denorm_min, "-0.494066-323"},
      {'E', 13, 6, dbl_max, " 0.179769+309"},
      {'E', 13, 6, -dbl_max, "-0.179769+309"},
      // Other widths and digit counts.
      {'E', 12, 6, 1.5, "0.150000E+01"},
      {'E', 12, 6, -1.5, "************"},
      {'E', 10, 3, 1234.5, " 0.123E+04"},
      {'E', 8, 1, -0.96, "-0.1E+01"},
  };
  expect_rendered(cases);
  // D13.6 renders alike with D in place of E, and three-digit exponents
  // carry no letter in either.
  for (RenderCase& c : cases) {
    c.edit = 'D';
    std::string expected = c.expected;
    for (char& ch : expected) ch = ch == 'E' ? 'D' : ch;
    EXPECT_EQ(render(c), expected) << describe(c);
  }
}

// A value exactly halfway between two outputs of its field rounds to the
// even last digit (correctly rounded conversion).
TEST(RenderRounding, ExactTiesGoToEven) {
  expect_rendered({
      {'E', 13, 6, 1.015625, " 0.101562E+01"},  // 1.015625 = 65/64
      {'E', 13, 6, 1.046875, " 0.104688E+01"},  // 67/64
      {'D', 13, 6, -1.015625, "-0.101562D+01"},
      {'F', 4, 1, 0.25, " 0.2"},
      {'F', 4, 1, 0.75, " 0.8"},
      {'F', 4, 1, -0.25, "-0.2"},
      {'F', 10, 5, 0.0000025, "   0.00000"},  // not a tie: just below in binary
      {'F', 10, 5, 1.000005, "   1.00001"},   // just above in binary
      {'F', 3, 0, 2.5, " 2."},
      {'F', 3, 0, 3.5, " 4."},
  });
}

TEST(RenderNonFinite, WordsThatFitOrAsterisks) {
  std::vector<RenderCase> cases;
  for (char edit : {'F', 'E', 'D'}) {
    const int d = edit == 'F' ? 1 : 6;
    for (RenderCase c : std::vector<RenderCase>{
             {edit, 13, d, nan, "          NaN"},
             {edit, 13, d, -nan, "          NaN"},
             {edit, 13, d, inf, "     Infinity"},
             {edit, 13, d, -inf, "    -Infinity"},
             {edit, 9, d, inf, " Infinity"},
             {edit, 9, d, -inf, "-Infinity"},
             {edit, 8, d, inf, "Infinity"},
             {edit, 8, d, -inf, "    -Inf"},
             {edit, 7, d, inf, "    Inf"},
             {edit, 4, d, nan, " NaN"},
             {edit, 4, d, inf, " Inf"},
             {edit, 4, d, -inf, "-Inf"},
             {edit, 3, d, nan, "NaN"},
             {edit, 3, d, inf, "Inf"},
             {edit, 3, d, -inf, "***"},
             {edit, 2, d, nan, "**"},
             {edit, 2, d, inf, "**"},
         })
      cases.push_back(c);
  }
  expect_rendered(cases);
}

TEST(RenderText, PaddedOrCut) {
  const struct {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"Y0", 2, "Y0"}, {"R", 1, "R"}, {"/2 ", 3, "/2 "}, {"R", 3, "  R"}, {"Y0", 1, "Y"}, {"", 2, "  "},
  };
  for (const auto& c : cases) {
    std::string out;
    render_text(out, c.text, c.width);
    EXPECT_EQ(out, c.expected) << "A" << c.width << " of \"" << c.text << "\"";
  }
}

TEST(Render, AppendsToWhatIsThere) {
  std::string out = "ab";
  render_integer(out, 7, 3);
  render_fixed(out, 1.5, 5, 2);
  render_exponent(out, 1.5, 13, 6, 'E');
  render_text(out, "Y0", 2);
  EXPECT_EQ(out, "ab  7 1.50 0.150000E+01Y0");
}

// ---------------------------------------------------------------- input

// Exponent fields up to 16 columns are remembered per thread by the value's
// bits; wider ones are converted at every call. Each must equal the wider
// conversion without its leading blanks, on first rendering, when
// remembered, and once the table of remembered fields is full.
TEST(RenderExponent, RememberedFieldsAreTheConvertedOnes) {
  std::vector<double> values;
  std::uint64_t state = 12345;
  for (int k = 0; k < 12000; ++k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double mantissa = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    values.push_back(std::ldexp(mantissa, static_cast<int>(state % 64) - 32));
  }
  values.insert(values.end(), {0.0, -0.0, 1.5, -1.015625, 9.9999996, 1e-101});
  std::thread thread([&] {
    for (int round = 0; round < 2; ++round) {
      for (const double value : values) {
        for (const char letter : {'E', 'D'}) {
          std::string narrow;
          std::string wide;
          render_exponent(narrow, value, 13, 6, letter);
          render_exponent(wide, value, 20, 6, letter);
          ASSERT_EQ(std::string(7, ' ') + narrow, wide) << value << " " << letter << " round " << round;
        }
      }
    }
  });
  thread.join();
}

TEST(ParseInteger, Table) {
  const struct {
    std::string field;
    std::optional<int> expected;
  } cases[] = {
      {"  ", 0},
      {" 5", 5},
      {"5 ", 5},
      {"12", 12},
      {"-3", -3},
      {"+5", 5},
      {"-0", 0},
      {"1 2", 12},  // blanks anywhere, also between digits
      {" - 1 ", -1},
      {"  7  ", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0000000000000042", 42},
      {"-", std::nullopt},  // a lone sign
      {" +", std::nullopt},
      {"x1", std::nullopt},
      {"1x", std::nullopt},
      {"1-", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"1.0", std::nullopt},
      {"1E2", std::nullopt},
      {"\t5", std::nullopt},
      {"5\r", std::nullopt},
      {std::string("\0"
                   "5",
                   2),
       std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_integer(c.field), c.expected) << "field \"" << c.field << "\"";
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

struct RealCase {
  std::string field;
  int decimals;
  std::optional<double> expected;  // empty: malformed
};

void expect_parsed(const std::vector<RealCase>& cases) {
  for (const RealCase& c : cases) {
    const std::optional<double> got = parse_real(c.field, c.decimals);
    SCOPED_TRACE("field \"" + c.field + "\" with " + std::to_string(c.decimals) + " decimals");
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(bits(*got), bits(*c.expected)) << std::hexfloat << *got << " instead of " << *c.expected;
    }
  }
}

TEST(ParseReal, ImpliedDecimalsAndWrittenPoints) {
  expect_parsed({
      {"     12345", 5, 0.12345},
      {"12345     ", 5, 0.12345},
      {"    7     ", 5, 0.00007},  // blanks are ignored, not zeros
      {"7         ", 5, 0.00007},
      {"         7", 5, 0.00007},
      {"        -3", 5, -0.00003},
      {"  1 5     ", 5, 0.00015},
      {"12345", 0, 12345.0},
      {"12345", 2, 123.45},
      {"       1.5", 5, 1.5},
      {"1 . 5", 5, 1.5},
      {"+1.5", 5, 1.5},
      {"-1.5", 5, -1.5},
      {".5", 5, 0.5},
      {"-.5", 5, -0.5},
      {"5.", 5, 5.0},
      {"0.1", 5, 0x1.999999999999ap-4},
      {"0.70710678", 8, 0.70710678},
      {"  -1.23456", 5, -1.23456},
      {"          ", 5, 0.0},
      {"", 5, 0.0},
      {"0", 5, 0.0},
      {"-0", 5, -0.0},
      {"-0.0", 5, -0.0},
      {"+0", 5, 0.0},
  });
}

TEST(ParseReal, ExponentForms) {
  expect_parsed({
      {"     1.5E2", 5, 150.0},
      {"1.5e2", 5, 150.0},
      {"1.5D2", 5, 150.0},
      {"1.5d-1", 5, 0.15},
      {"1.5E+02", 5, 150.0},
      {"1.5E-02", 5, 0.015},
      {"1.5+2", 5, 150.0},  // a sign directly followed by digits
      {"1.5-2", 5, 0.015},
      {"-3+1", 5, -0.0003},  // implied decimals first, then the exponent
      {"15E2", 5, 0.015},
      {"15D2", 0, 1500.0},
      {"1.5 E 2", 5, 150.0},
      {"1.5E0000000000000000002", 5, 150.0},
      {"1.5E-0", 5, 1.5},
      {"-0E5", 5, -0.0},
  });
}

// One rounding only: the decimal number goes to the nearest double.
TEST(ParseReal, NearestDoubleAtTheEdges) {
  expect_parsed({
      // Ties between two doubles go to the even one; anything past the tie
      // goes to the nearer one.
      {"9007199254740993", 0, 0x1p53},
      {"9007199254740993.0000000001", 5, 0x1.0000000000001p53},
      {"123456789012345678901234567890", 0, 1.2345678901234568e29},
      // Overflow to infinity, and the largest finite values.
      {"1.7976931348623157E308", 5, dbl_max},
      {"1.7976931348623158E308", 5, dbl_max},
      {"1.7976931348623159E308", 5, inf},
      {"1E400", 5, inf},
      {"-1E400", 5, -inf},
      {"1E99999999999999999999", 5, inf},
      {"999999999999999999999E+288", 0, inf},
      // Underflow to a subnormal or to zero.
      {"2.2250738585072014E-308", 5, dbl_min},
      {"2.2250738585072011E-308", 5, 0x0.fffffffffffffp-1022},
      {"4.9E-324", 5, denorm_min},
      {"-4.9E-324", 5, -denorm_min},
      {"3.E-324", 5, denorm_min},
      {"3E-324", 0, denorm_min},
      {"2.5E-324", 5, denorm_min},
      {"2.4E-324", 5, 0.0},
      {"-2.4E-324", 5, -0.0},
      {"1.E-320", 5, 0x0.00000000007e8p-1022},
      {"1E-315", 5, 0x0.00000000007e8p-1022},  // five implied decimals
      {"1.E-310", 5, 0x0.012688b70e62bp-1022},
      {"1E-400", 5, 0.0},
      {"-1E-400", 5, -0.0},
      {"1E-99999999999999999999", 5, 0.0},
      {"0E99999", 5, 0.0},
      {"1", 330, 0.0},
      {"5", 324, denorm_min},
  });
}

TEST(ParseReal, MalformedFields) {
  std::vector<RealCase> cases;
  for (std::string field :
       {"1.2.3", "1..5", "..",       "E5",   "e5",  "D5",      "1.5E",    "1.5d",    "1.5E+", "1.5E-",
        ".",     "+",    "-",        "+-1",  "--1", "1.5E+-2", "1.5E2.0", "1.5E2E3", "1.5+",  "1.5F2",
        "1,5",   "abc",  "Infinity", "-Inf", "NaN", "0x1p3",   "\t1.5",   "1.5\t",   "1.5x",  "1.5\r"})
    cases.push_back({field, 5, std::nullopt});
  cases.push_back({std::string("1\0", 2), 5, std::nullopt});
  expect_parsed(cases);
}

}  // namespace
}  // namespace spme
