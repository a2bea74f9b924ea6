// The fast CSV renderer of compute's outputs against the plain one
// (append_csv_element: std::to_chars, one string append at a time): the
// same bytes for values of every kind, repeated values and magnitudes of
// either sign (which its caches take again), more values than its caches
// hold, long prefixes and large row and column numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/csv_line.hpp"

namespace spme {
namespace {

std::string plain(std::string_view prefix, const std::vector<Entry>& elements) {
  std::string out;
  for (const Entry& e : elements) {
    out.append(prefix);
    // append_csv_element writes "set,label," itself: take the line after
    // its "1,X," and put the prefix in front.
    std::string line;
    append_csv_element(line, 1, "X", e);
    out.append(line.substr(4));
  }
  return out;
}

std::string fast(std::string_view prefix, const std::vector<Entry>& elements) {
  TextBuffer text;
  MagnitudeTexts magnitudes;
  append_csv_lines(text, prefix, elements, magnitudes);
  return std::string(text.view());
}

TEST(CsvLines, SameBytesAsThePlainRenderer) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> special = {0.5,
                                       -0.5,
                                       0.31539156525252,
                                       -0.31539156525252,
                                       1e-300,
                                       -4.9406564584124654e-324,
                                       2.2250738585072014e-308,
                                       -1.7976931348623157e308,
                                       123456789012345680.0,
                                       1e22,
                                       -0.0,
                                       inf,
                                       -inf,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       7.0,
                                       -7.0};
  std::vector<Entry> elements;
  for (std::size_t k = 0; k < special.size(); ++k) {
    // Each value twice in a row, and rows that change and do not.
    elements.push_back({static_cast<int>(k / 3 + 1), static_cast<int>(k + 1), special[k]});
    elements.push_back({static_cast<int>(k / 3 + 1), static_cast<int>(k + 2), special[k]});
  }
  elements.push_back({2147483647, 2147483647, -1.5});
  elements.push_back({-2147483647 - 1, 0, 1.5});
  // Many magnitudes, each often met again with either sign, far more than
  // the cache of magnitudes holds.
  std::mt19937_64 random(7);
  std::vector<double> pool;
  for (int k = 0; k < 20000; ++k)
    pool.push_back(std::ldexp(static_cast<double>(random() >> 11), -60 + static_cast<int>(random() % 80)));
  for (int k = 0; k < 100000; ++k) {
    const double v = pool[random() % pool.size()];
    elements.push_back({k / 40 + 1, k % 40 + 1, (random() & 1) ? -v : v});
  }
  for (const std::string& prefix : std::vector<std::string>{"1,Y0,", "1,r^10Y_12,-12,", std::string(40, 'p') + ","}) {
    // The first line that differs, rather than two texts of megabytes.
    const std::string expected = plain(prefix, elements);
    const std::string got = fast(prefix, elements);
    const auto [at_expected, at_got] = std::mismatch(expected.begin(), expected.end(), got.begin(), got.end());
    if (at_expected != expected.end() || at_got != got.end()) {
      const auto line_start = expected.rfind('\n', static_cast<std::size_t>(at_expected - expected.begin()));
      const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
      ADD_FAILURE() << prefix << ": expected line " << expected.substr(from, expected.find('\n', from) - from)
                    << ", got " << got.substr(from, got.find('\n', from) - from);
    }
  }
  EXPECT_EQ(fast("1,R,", {}), "");
}

}  // namespace
}  // namespace spme
