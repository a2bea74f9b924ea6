#include "algebra/log_factorials.hpp"

#include <cmath>
#include <cstddef>

namespace spme {

// Entry i holds ln(i!) as the running sum ln 2 + ln 3 + ... + ln i, added in
// that order. The Clebsch-Gordan values are fixed to the last bit by this
// table, so it must be accumulated term by term and not replaced by lgamma,
// whose independently rounded values differ in the last places.
std::array<double, log_factorial_count> build_log_factorials() {
  std::array<double, log_factorial_count> table{};
  table[0] = 0.0;
  table[1] = 0.0;
  double x = 1.0;
  for (std::size_t i = 2; i < table.size(); ++i) {
    x = x + 1.0;
    table[i] = table[i - 1] + std::log(x);
  }
  return table;
}

const std::array<double, log_factorial_count>& log_factorials() {
  // Built on first use; the initialisation of a function-local static is
  // thread-safe and the table is only read afterwards.
  static const std::array<double, log_factorial_count> table = build_log_factorials();
  return table;
}

}  // namespace spme
