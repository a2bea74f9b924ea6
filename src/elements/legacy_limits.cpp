/*
 * Checks a physical orbit against the legacy accuracy bounds, first its oscillator quanta and then
 * its j, and returns a message for the first bound it exceeds. within_legacy_limits holds only for
 * a physical orbit with no message.
 */
#include "elements/legacy_limits.hpp"

namespace spme {

std::optional<std::string> legacy_limit_problem(const Orbit& o) {
  if (!is_physical(o)) return std::nullopt;
  // In long long so the product cannot overflow int; n = 50, l = 1 gives N = 99, one above 98.
  const long long quanta = 2LL * (o.n - 1) + o.l;
  if (quanta > legacy_limits.max_quanta) {
    std::string text = "N = 2(n - 1) + l = ";
    return text.append(std::to_string(quanta))
        .append(" is above ")
        .append(std::to_string(legacy_limits.max_quanta))
        .append(", the largest for which --values legacy keeps 12 digits");
  }
  if (o.jh > legacy_limits.max_jh) {
    std::string text = "j = ";
    return text.append(std::to_string(2 * o.jh - 1))
        .append("/2 is above ")
        .append(std::to_string(2 * legacy_limits.max_jh - 1))
        .append("/2, the largest for which --values legacy keeps 12 digits");
  }
  return std::nullopt;
}

bool within_legacy_limits(const Orbit& o) { return is_physical(o) && !legacy_limit_problem(o); }

}  // namespace spme
