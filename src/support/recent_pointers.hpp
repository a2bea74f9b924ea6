#pragma once
// A small direct-mapped memory of where values live, by 64-bit keys: in
// front of a hash table that a tight loop asks again and again for the same
// few keys (the factors of one row's pairs), it answers with one multiply
// and one compare instead of a walk through the table's buckets. A key that
// collides with another simply replaces it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace spme {

template <class Value, int index_bits = 9>
class RecentPointers {
 public:
  // Where `key`'s value lives, or nullptr when it was not put here or has
  // been replaced since.
  const Value* find(std::uint64_t key) const {
    const Slot& slot = slots_[index(key)];
    return slot.value != nullptr && slot.key == key ? slot.value : nullptr;
  }
  void put(std::uint64_t key, const Value* value) { slots_[index(key)] = {key, value}; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    const Value* value = nullptr;
  };
  static std::size_t index(std::uint64_t key) {
    // Fibonacci hashing: the top bits of the product depend on every bit of
    // the key.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - index_bits));
  }
  std::array<Slot, std::size_t{1} << index_bits> slots_{};
};

}  // namespace spme
