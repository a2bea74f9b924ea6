/*
 * Decides why an orbit lacks exact elements: first the first broken physical rule, as a message,
 * then the range the caches can key. throw_not_physical raises an error naming the orbit's four
 * numbers and that reason.
 */
#include "exact/physical_orbit.hpp"

namespace spme::exact {

namespace {

std::string describe(const Orbit& o, const std::string& reason) {
  std::string text = "orbit n l jh mh = ";
  text.append(std::to_string(o.n)).append(" ").append(std::to_string(o.l)).append(" ");
  text.append(std::to_string(o.jh)).append(" ").append(std::to_string(o.mh));
  text.append(" has no exact elements: ").append(reason);
  return text;
}

}  // namespace

std::optional<std::string> why_not_exact(const Orbit& o) {
  if (const std::optional<OrbitRule> broken = broken_orbit_rule(o)) {
    switch (*broken) {
      case OrbitRule::n_from_one:
        return "n must be 1 or more";
      case OrbitRule::l_not_negative:
        return "l must not be negative";
      case OrbitRule::jh_is_l_or_l_plus_one:
        return "jh must be l or l + 1";
      case OrbitRule::jh_at_least_one:
        return "jh must be 1 or more";
      case OrbitRule::mh_within_j:
        return "mh must lie from 1 - jh to jh";
    }
  }
  // The range is checked only after the rules, so an orbit that breaks both gets the rule's
  // message.
  if (o.n > largest_exact_quantum || o.l > largest_exact_quantum) {
    std::string text = "n and l must not exceed ";
    return text.append(std::to_string(largest_exact_quantum));
  }
  return std::nullopt;
}

NotPhysicalError::NotPhysicalError(const Orbit& orbit, const std::string& reason)
    : Error(describe(orbit, reason)), orbit_(orbit) {}

void throw_not_physical(const Orbit& orbit) {
  const auto reason = why_not_exact(orbit);
  // The fallback text covers a call on an orbit for which why_not_exact finds no reason.
  throw NotPhysicalError(orbit, reason ? *reason : std::string("not a physical state"));
}

}  // namespace spme::exact
