#include "algebra/gam.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "records/format.hpp"
#include "records/record_io.hpp"

namespace spme {

namespace {

// The bound and the offset are single-precision constants; their widened
// values (0.999000012874603..., 0.100000001490116...) are the ones compared
// and added, so 0.999 itself is rejected.
constexpr double acceptance_bound = static_cast<double>(0.999f);
constexpr double classification_offset = static_cast<double>(0.1f);

// The pi of the half-integer branch: seven units in the last place below the
// double nearest to pi. Every half-integer result starts from its root.
constexpr double pi = 3.14159265358979;

// Once the integer part of x + 0.1 no longer fits an int the product has
// long overflowed: Gamma is infinite in double from about 171.6 on.
constexpr double classification_limit = 2147483648.0;  // 2^31

// gam(k) and gam(k + 1/2) for k below this bound come from tables. From
// k = 172 on both are infinite.
constexpr int tabled = 200;

// Entry k of each table is gam's product stopped after its factor for k:
// gam runs the same products from the start for every argument, so the
// running product passes through exactly the same roundings. The radial
// integrals ask for some 20 Gamma values per element; the loops of gam took
// a tenth of a whole run on the maximal deck.
struct GammaTables {
  std::array<double, tabled> integer{};       // Gamma(k), k >= 1
  std::array<double, tabled> half_integer{};  // Gamma(k + 1/2), k >= 1

  GammaTables() {
    double product = 1.0;
    integer[1] = product;
    for (int k = 2; k < tabled; ++k) {
      if (k >= 3) product = product * static_cast<double>(k - 1);
      integer[static_cast<std::size_t>(k)] = product;
    }
    product = std::sqrt(pi);
    for (int k = 1; k < tabled; ++k) {
      product = (product * static_cast<double>(2 * k - 1)) / 2.0;
      half_integer[static_cast<std::size_t>(k)] = product;
    }
  }
};

const GammaTables& gamma_tables() {
  static const GammaTables tables;
  return tables;
}

}  // namespace

double gam(double x) {
  if (!(x > acceptance_bound)) {  // also rejects NaN
    static const Format message_format{"(1X,'ARGUMENT IS NOT PROPER.  X = ',F10.5,//)"};
    write_records(2, message_format, {x});
    return std::numeric_limits<double>::quiet_NaN();
  }

  // Integer part of x + 0.1: an integer argument a little below its value
  // still counts as that integer, while anything strictly above an integer
  // is taken as that integer plus one half.
  const double shifted = x + classification_offset;
  if (!(shifted < classification_limit)) return std::numeric_limits<double>::infinity();
  const int k = static_cast<int>(shifted);

  if (static_cast<double>(k) < x && x < static_cast<double>(k) + 1.0) {
    // Gamma(k + 1/2) = sqrt(pi) * 1 * 3 * ... * (2k - 1) / 2^k, each factor
    // multiplied in before its halving.
    double result = std::sqrt(pi);
    for (int i = 1; i <= k; ++i) {
      result = (result * static_cast<double>(2 * i - 1)) / 2.0;
      if (std::isinf(result)) break;  // stays infinite; spares a long loop
    }
    return result;
  }

  // Gamma(k) = (k - 1)!, accumulated upward.
  double result = 1.0;
  for (int i = 2; i <= k - 1; ++i) {
    result = result * static_cast<double>(i);
    if (std::isinf(result)) break;  // stays infinite; spares a long loop
  }
  return result;
}

double gam_of(int n) {
  if (n < 1 || n >= tabled) return gam(static_cast<double>(n));
  return gamma_tables().integer[static_cast<std::size_t>(n)];
}

double gam_of_half(int n) {
  // Gamma(1/2) is not in the table: gam rejects 0.5.
  if (n < 1 || n >= tabled) return gam(static_cast<double>(n) + 0.5);
  return gamma_tables().half_integer[static_cast<std::size_t>(n)];
}

}  // namespace spme
