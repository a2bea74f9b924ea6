/*
 * ExactElements::prepare gives all the objects of one walk the same Prepared, so their threads
 * fill and read the same places. It reuses the current one when the orbits match, or when the
 * sorted, deduplicated states match. Otherwise it numbers each (jh, mh) afresh. Angular and shell
 * places are allocated only when first asked for.
 */
#include "exact/shared_places.hpp"

#include <algorithm>
#include <memory>
#include <tuple>

namespace spme::exact {

void ExactElements::prepare(std::span<ExactElements> objects, std::span<const Orbit> orbits, bool quadrupole,
                            bool angular_spin) {
  if (objects.empty()) return;
  const auto same = [](const Orbit& a, const Orbit& b) { return a.l == b.l && a.jh == b.jh && a.mh == b.mh; };
  std::shared_ptr<Prepared> prepared = objects.front().prepared_;
  // The passes over one set come with the same orbits: their places stay
  // as they are, with what they hold, without sorting the states again.
  if (!prepared || !std::equal(orbits.begin(), orbits.end(), prepared->orbits.begin(), prepared->orbits.end(), same)) {
    std::vector<Orbit> states;
    states.reserve(orbits.size());
    for (const Orbit& o : orbits) states.push_back({1, o.l, o.jh, o.mh});
    const auto order = [](const Orbit& a, const Orbit& b) {
      return std::tie(a.l, a.jh, a.mh) < std::tie(b.l, b.jh, b.mh);
    };
    std::sort(states.begin(), states.end(), order);
    // Sorting by (l, jh, mh) makes duplicates adjacent, which std::unique needs, since it drops
    // only neighbours that compare equal.
    states.erase(std::unique(states.begin(), states.end(), same), states.end());
    // The places of an earlier call for the same states are kept too.
    if (!prepared || prepared->states.size() != states.size() ||
        !std::equal(states.begin(), states.end(), prepared->states.begin(), same)) {
      prepared = std::make_shared<Prepared>();
      prepared->states = std::move(states);
      for (const Orbit& o : prepared->states) prepared->jh_limit = std::max(prepared->jh_limit, o.jh + 1);
      // Sized to raw_state(jh_limit, 1 - jh_limit), the first index past the largest jh. For
      // example, jh_limit 3 gives 6 entries: indices 0..1 for jh 1 and 2..5 for jh 2.
      prepared->state_number.assign(Prepared::raw_state(prepared->jh_limit, 1 - prepared->jh_limit), -1);
      for (const Orbit& o : prepared->states) {
        int& number = prepared->state_number[Prepared::raw_state(o.jh, o.mh)];
        // States that differ only in l share one number.
        if (number < 0) number = prepared->count++;
      }
    }
    // Stored so that the next call's first check can compare its orbits against these.
    prepared->orbits.assign(orbits.begin(), orbits.end());
  }
  const auto count = static_cast<std::size_t>(prepared->count);
  if (quadrupole && prepared->angular.empty()) {
    prepared->angular.allocate(count * Prepared::angular_places);
    // The flags start at zero, which is empty.
    prepared->angular_fill = std::vector<std::atomic<unsigned char>>(count * Prepared::angular_places);
  }
  if (angular_spin && prepared->shells.empty()) {
    prepared->shells.allocate(count * Prepared::shell_places);
    prepared->shell_fill = std::vector<std::atomic<unsigned char>>(count * Prepared::shell_places);
  }
  for (ExactElements& object : objects) object.prepared_ = prepared;
}

}  // namespace spme::exact
