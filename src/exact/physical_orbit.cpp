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
  if (o.n < 1) return "n must be 1 or more";
  if (o.l < 0) return "l must not be negative";
  if (o.jh != o.l && o.jh != o.l + 1) return "jh must be l or l + 1";
  if (o.jh < 1) return "jh must be 1 or more";
  if (o.mh < 1 - o.jh || o.mh > o.jh) return "mh must lie from 1 - jh to jh";
  if (o.n > largest_exact_quantum || o.l > largest_exact_quantum) {
    std::string text = "n and l must not exceed ";
    return text.append(std::to_string(largest_exact_quantum));
  }
  return std::nullopt;
}

NotPhysicalError::NotPhysicalError(const Orbit& orbit, const std::string& reason)
    : std::runtime_error(describe(orbit, reason)), orbit_(orbit) {}

void throw_not_physical(const Orbit& orbit) {
  const auto reason = why_not_exact(orbit);
  throw NotPhysicalError(orbit, reason ? *reason : std::string("not a physical state"));
}

}  // namespace spme::exact
