#pragma once
// The places in which the objects of one walk's threads share the angular
// parts and shell elements of a set (ExactElements::prepare): a private
// part of exact_elements, for its source files only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "exact/exact_elements.hpp"

namespace spme::exact {

// Storage for `size()` values written once each before they are read:
// nothing is written up front, so that the places a set never uses cost
// neither the time of filling them nor their pages of memory (the kernel
// supplies a page at its first write, on the thread that writes it).
template <class Value>
class Places {
  static_assert(std::is_trivially_copyable_v<Value> && std::is_trivially_destructible_v<Value>);

 public:
  void allocate(std::size_t size) {
    values_ = std::unique_ptr<Value[], Free>(std::allocator<Value>{}.allocate(size), Free{size});
    size_ = size;
  }
  bool empty() const { return size_ == 0; }
  // The value at `place`, once put there.
  const Value& operator[](std::size_t place) const { return values_.get()[place]; }
  const Value& put(std::size_t place, const Value& value) {
    return *std::construct_at(values_.get() + place, value);
  }

 private:
  struct Free {
    std::size_t size = 0;
    void operator()(Value* values) const { std::allocator<Value>{}.deallocate(values, size); }
  };
  std::unique_ptr<Value[], Free> values_;
  std::size_t size_ = 0;
};

// The places of the factors the pairs of one set may need, shared by the
// objects of its threads: each state (jh, mh) of the set a number, and per
// number 50 angular places (the column's jh' from jh - 2 to jh + 2, its mh'
// by the window of m - m' or of m + m') and 12 shell places (l = jh - 1 or
// jh, jh' = l or l + 1, mh' from mh - 1 to mh + 1). A place is filled by the
// first object that needs it: it claims the place (empty -> claimed),
// writes it, and publishes it (claimed -> known, a release store that the
// readers' acquire loads pair with). No lock, no hash: an object that
// finds a place claimed but not yet known works the factor out for itself.
struct ExactElements::Prepared {
  static constexpr int angular_places = 50;
  static constexpr int shell_places = 12;
  enum Fill : unsigned char { empty, claimed, known };

  // The orbits of the set as they were given, and its states as (l, jh,
  // mh), sorted: what the places are for.
  std::vector<Orbit> orbits;
  std::vector<Orbit> states;
  int jh_limit = 1;               // every jh is below it
  std::vector<int> state_number;  // by raw_state(jh, mh); -1 for a state not in the set
  int count = 0;                  // numbered states
  Places<Angular> angular;  // empty when not asked for
  std::vector<std::atomic<unsigned char>> angular_fill;
  Places<Shell> shells;
  std::vector<std::atomic<unsigned char>> shell_fill;

  static std::size_t raw_state(int jh, int mh) {
    return static_cast<std::size_t>(jh) * static_cast<std::size_t>(jh - 1) + static_cast<std::size_t>(mh + jh - 1);
  }
  int number(int jh, int mh) const {
    if (jh < 1 || jh >= jh_limit || mh < 1 - jh || mh > jh) return -1;
    return state_number[raw_state(jh, mh)];
  }
  // The angular place of the pair, or -1 when it has none (no coupling, or
  // a state not in the set).
  int angular_place(const Orbit& row, const Orbit& column) const {
    const int s = number(row.jh, row.mh);
    const int dj = column.jh - row.jh + 2;
    if (s < 0 || dj < 0 || dj > 4) return -1;
    int dm = column.mh - row.mh + 2;
    if (dm < 0 || dm > 4) {
      const int sum = row.mh + column.mh;
      if (sum < -1 || sum > 3) return -1;
      dm = 5 + sum + 1;
    }
    return s * angular_places + dj * 10 + dm;
  }
  int shell_place(const Orbit& row, const Orbit& column) const {
    const int s = number(row.jh, row.mh);
    const int li = row.jh - row.l;     // 0 or 1
    const int ji = column.jh - row.l;  // 0 or 1
    const int mi = column.mh - row.mh + 1;
    if (s < 0 || li < 0 || li > 1 || ji < 0 || ji > 1 || mi < 0 || mi > 2) return -1;
    return s * shell_places + (1 - li) * 6 + ji * 3 + mi;
  }
  // The value at `place` of `values`: the known one, or `make()` published
  // there when the place is free, or `make()` kept in `own` when another
  // object is writing it.
  template <class Value, class Make>
  static const Value& find_or_fill(Places<Value>& values, std::vector<std::atomic<unsigned char>>& fill,
                                   std::size_t place, std::unordered_map<std::uint64_t, Value>& own,
                                   std::uint64_t own_key, Make&& make) {
    std::atomic<unsigned char>& state = fill[place];
    if (state.load(std::memory_order_acquire) == known) return values[place];
    unsigned char expected = empty;
    if (state.compare_exchange_strong(expected, claimed, std::memory_order_acquire)) {
      const Value& value = values.put(place, make());
      state.store(known, std::memory_order_release);
      return value;
    }
    if (expected == known) return values[place];
    const auto found = own.find(own_key);
    if (found != own.end()) return found->second;
    return own.emplace(own_key, make()).first->second;
  }
};

}  // namespace spme::exact
