#pragma once
// For the tests of values that the routines remember per thread: the values
// of a list of calls, made in a thread of their own, where nothing was
// remembered before.

#include <cstddef>
#include <thread>
#include <vector>

namespace spme::testing {

// value_of(k) for k = 0 .. count - 1, called in a fresh thread in
// increasing order of k, or in decreasing order when `backwards`; the
// results by k.
template <class ValueOf>
auto in_fresh_thread(std::size_t count, bool backwards, ValueOf value_of) {
  std::vector<decltype(value_of(std::size_t{0}))> values(count);
  std::thread thread([&] {
    for (std::size_t n = 0; n < count; ++n) {
      const std::size_t k = backwards ? count - 1 - n : n;
      values[k] = value_of(k);
    }
  });
  thread.join();
  return values;
}

}  // namespace spme::testing
