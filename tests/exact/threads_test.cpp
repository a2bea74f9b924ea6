// One ExactElements object per thread, as the engine uses them: objects in
// threads of their own give the very bits of an object in the main thread,
// also while they run at the same time, on their own or sharing factors.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "exact/exact_elements.hpp"

namespace spme::exact {
namespace {

std::vector<Orbit> test_orbits() {
  std::vector<Orbit> orbits;
  for (int n = 1; n <= 3; ++n) {
    for (int l = 0; 2 * (n - 1) + l <= 6; ++l) {
      for (int jh = std::max(l, 1); jh <= l + 1; ++jh) {
        for (int mh = jh; mh >= 1 - jh; --mh) orbits.push_back({n, l, jh, mh});
      }
    }
  }
  return orbits;
}

std::vector<std::uint64_t> all_elements(ExactElements& exact) {
  const std::vector<Orbit> orbits = test_orbits();
  std::vector<std::uint64_t> bits;
  for (std::size_t i = 0; i < orbits.size(); ++i) {
    for (std::size_t k = 0; k <= i; ++k) {
      const QuadrupoleElements q = exact.quadrupole(orbits[i], orbits[k], true);
      const AngularSpinElements s = exact.angular_spin(orbits[i], orbits[k], false);
      for (double v :
           {q.y0, q.y1, q.y3, q.y2, q.y4, s.jx, s.jy, s.sx, s.sy, s.sz, exact.r_squared(orbits[i], orbits[k], true)}) {
        bits.push_back(std::bit_cast<std::uint64_t>(v));
      }
    }
  }
  return bits;
}

std::vector<std::uint64_t> all_elements(std::shared_ptr<ExactElements::SharedFactors> shared = nullptr) {
  ExactElements exact(RoundingPaths::fast_then_slow, std::move(shared));
  return all_elements(exact);
}

TEST(ExactElementsInThreads, SameBitsInEveryThread) {
  const std::vector<std::uint64_t> expected = all_elements();
  std::vector<std::vector<std::uint64_t>> results(2);
  {
    std::jthread first([&] { results[0] = all_elements(); });
    std::jthread second([&] { results[1] = all_elements(); });
  }
  EXPECT_EQ(results[0], expected);
  EXPECT_EQ(results[1], expected);
}

// Objects that share their factors, as the threads of one pair loop: each
// takes what the other has worked out, and all get the same bits.
TEST(ExactElementsInThreads, SharedFactorsGiveTheSameBits) {
  const std::vector<std::uint64_t> expected = all_elements();
  const auto shared = ExactElements::shared_factors();
  std::vector<std::vector<std::uint64_t>> results(3);
  {
    std::jthread first([&] { results[0] = all_elements(shared); });
    std::jthread second([&] { results[1] = all_elements(shared); });
  }
  results[2] = all_elements(shared);  // every factor there already
  for (const auto& r : results) EXPECT_EQ(r, expected);
}

// Objects whose factors lie in places they share (prepare), each filled by
// whichever thread needs it first: three threads walking the same pairs at
// once race for every place, and get the bits of an object alone.
TEST(ExactElementsInThreads, PreparedPlacesGiveTheSameBits) {
  const std::vector<std::uint64_t> expected = all_elements();
  const auto shared = ExactElements::shared_factors();
  std::vector<ExactElements> objects;
  for (int k = 0; k < 3; ++k) objects.emplace_back(RoundingPaths::fast_then_slow, shared);
  const std::vector<Orbit> orbits = test_orbits();
  ExactElements::prepare(objects, orbits, true, true);
  std::vector<std::vector<std::uint64_t>> results(objects.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 0; k < objects.size(); ++k)
      threads.emplace_back([&, k] { results[k] = all_elements(objects[k]); });
  }
  for (const auto& result : results) EXPECT_EQ(result, expected);
  // Asked again for the same states, the places stay with what they hold;
  // for other states they are made anew.
  ExactElements::prepare(objects, orbits, true, true);
  EXPECT_EQ(all_elements(objects[0]), expected);
  ExactElements::prepare(objects, std::span<const Orbit>(orbits).first(5), true, true);
  EXPECT_EQ(all_elements(objects[1]), expected);
}

}  // namespace
}  // namespace spme::exact
