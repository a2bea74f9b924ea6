/*
 * Turns broken orbit rules into messages, and applies the basis rules one orbit at a time.
 * BasisRules::add checks three things in order: that the orbit is physical, then that it is not a
 * duplicate (through a map from (n, l, jh, mh) to the index where that orbit first appeared), then
 * that mh keeps its order (through a map from each shell to its last index). It records the
 * orbit's mh only after all three checks pass. validate_basis feeds a whole list through one
 * BasisRules.
 */
#include "basis/validation.hpp"

#include "basis/basis.hpp"
#include "core/orbit_label.hpp"

namespace spme {
namespace {

std::string place_text(const BasisPlace& place) {
  std::string text = place.column > 0 ? "column " : "line ";
  return text.append(std::to_string(place.column > 0 ? place.column : place.line));
}

}  // namespace

std::string unphysical_reason(const Orbit& orbit) {
  const std::optional<OrbitRule> broken = broken_orbit_rule(orbit);
  if (!broken) return {};
  switch (*broken) {
    case OrbitRule::n_from_one:
      return "n counts from 1";
    case OrbitRule::l_not_negative:
      return "l is negative";
    // j = l + 1/2 or l - 1/2, and j is at least 1/2.
    case OrbitRule::jh_is_l_or_l_plus_one:
    case OrbitRule::jh_at_least_one:
      return "jh is neither l nor l + 1";
    case OrbitRule::mh_within_j:
      return "mh lies outside 1 - jh .. jh";
  }
  return {};
}

std::string orbit_description(const Orbit& orbit) {
  std::string text = std::to_string(orbit.n);
  text.append(" ").append(std::to_string(orbit.l));
  text.append(" ").append(std::to_string(orbit.jh));
  text.append(" ").append(std::to_string(orbit.mh));
  if (unphysical_reason(orbit).empty()) text.append(" (").append(orbit_label(orbit)).append(")");
  return text;
}

BasisRules::BasisRules(std::string source, std::function<BasisPlace(std::size_t)> place, std::string suffix)
    : source_(std::move(source)), place_(std::move(place)), suffix_(std::move(suffix)) {}

void BasisRules::add(const Orbit& orbit) {
  // The orbit's index is the number of orbits accepted so far, since mh_ grows only after every
  // check has passed.
  const std::size_t i = mh_.size();
  const auto refuse = [&](const std::string& problem) {
    const BasisPlace here = place_(i);
    throw BasisError(
        source_, here.line, here.column,
        std::string("orbit ").append(orbit_description(orbit)).append(": ").append(problem).append(suffix_));
  };
  if (std::string reason = unphysical_reason(orbit); !reason.empty()) refuse(reason.append(", not a physical state"));
  // On a repeat, try_emplace leaves the stored index untouched, so the message names the orbit's
  // first occurrence.
  const auto [first, fresh] = first_of_orbit_.try_emplace({orbit.n, orbit.l, orbit.jh, orbit.mh}, i);
  if (!fresh) refuse(std::string("given twice, first at ").append(place_text(place_(first->second))));
  // Per shell the orbit given last, whose mh is the lowest so far when the
  // shell keeps the order.
  const auto [last, new_shell] = last_of_shell_.try_emplace({orbit.n, orbit.l, orbit.jh}, i);
  if (!new_shell) {
    // Equal mh never gets here, since that orbit would already have been refused as given twice;
    // e.g. mh 3 after mh 1 in the same shell is refused.
    if (mh_[last->second] < orbit.mh)
      refuse(std::string("mh increases within its shell after ")
                 .append(place_text(place_(last->second)))
                 .append("; list each shell with mh decreasing, or its Jx/Jy elements are lost"));
    last->second = i;
  }
  mh_.push_back(orbit.mh);
}

void validate_basis(std::span<const Orbit> orbits, const std::string& source,
                    const std::function<BasisPlace(std::size_t)>& place, std::string_view suffix) {
  BasisRules rules(source, place, std::string(suffix));
  for (const Orbit& orbit : orbits) rules.add(orbit);
}

}  // namespace spme
