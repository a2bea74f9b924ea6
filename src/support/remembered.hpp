#pragma once
// Values of pure functions already computed, by the exact bits of their
// arguments: the run asks the numerical routines and the field renderers
// for the same few thousand values tens of thousands of times.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace spme {

// Mixes `word` into `hash`; start from 0 and mix every word of a key.
constexpr std::uint64_t mix_hash(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
  return hash ^ (hash >> 32);
}

// Up to `capacity` values by their keys (compared with ==), in a table that
// belongs to one thread. The index is open-addressed and at most half full;
// the entries are stored in the order they come. A run so touches a small
// index and the memory of the entries it stores, not a whole sparse table:
// every fresh page costs a page fault, two when it is read before it is
// written. Once the table is full, new keys are computed at every call.
template <class Key, class Value, int index_bits>
class Remembered {
  static_assert(index_bits >= 2 && index_bits <= 16, "entry numbers are 16 bits");

 public:
  static constexpr std::size_t capacity = std::size_t{1} << (index_bits - 1);

  // The value for `key`, whose hash is `hash`; `compute()` gives it the
  // first time. The reference holds until the next call.
  template <class Compute>
  const Value& get(const Key& key, std::uint64_t hash, Compute&& compute) {
    return get(key, hash, compute, [this](const Key&, std::uint64_t, Compute& again) -> const Value& {
      spare_ = again();
      return spare_;
    });
  }

  // As above, but once the table is full a key it does not hold goes to
  // `beyond(key, hash, compute)` (see RememberedBeyond).
  template <class Compute, class Beyond>
  const Value& get(const Key& key, std::uint64_t hash, Compute&& compute, Beyond&& beyond) {
    std::size_t at = static_cast<std::size_t>(hash >> (64 - index_bits));
    for (;; at = (at + 1) & (index_.size() - 1)) {
      const std::uint16_t number = index_[at];  // entry number + 1, 0 when free
      if (number == 0) break;
      const Entry& entry = entries_[number - 1u];
      if (entry.key == key) return entry.value;
    }
    if (used_ == capacity) return beyond(key, hash, compute);
    Entry& entry = entries_[used_++];
    entry = {key, compute()};
    index_[at] = static_cast<std::uint16_t>(used_);
    return entry.value;
  }

 private:
  struct Entry {
    Key key;
    Value value;
  };
  // Plain arrays: an object of this class can be a thread_local without a
  // guard at every access, and entries not yet used are never touched.
  std::array<std::uint16_t, std::size_t{1} << index_bits> index_{};
  std::array<Entry, capacity> entries_{};
  std::size_t used_ = 0;
  Value spare_{};
};

// The values of the keys that no longer fit a full Remembered table, in a
// map of this thread that grows as needed (up to `limit` values; beyond,
// each is computed at every call). No deck fills a table: only bases far
// larger than a deck's, computed by `spme compute`, get here, where a full
// table would make every new key cost its whole computation. `Tag` gives
// each call site a map of its own; the map is a function-local thread_local
// that is touched only on this path.
template <class Tag, class Key, class Value, std::size_t limit = std::size_t{1} << 22>
struct RememberedBeyond {
  template <class Compute>
  const Value& operator()(const Key& key, std::uint64_t hash, Compute& compute) const {
    struct ByHash {
      // The key's hash is already mixed; the map only needs it again.
      std::size_t operator()(const std::pair<std::uint64_t, Key>& k) const noexcept { return k.first; }
    };
    struct Equal {
      bool operator()(const std::pair<std::uint64_t, Key>& a, const std::pair<std::uint64_t, Key>& b) const {
        return a.first == b.first && a.second == b.second;
      }
    };
    thread_local std::unordered_map<std::pair<std::uint64_t, Key>, Value, ByHash, Equal> more;
    thread_local Value spare{};
    const auto found = more.find({hash, key});
    if (found != more.end()) return found->second;
    if (more.size() >= limit) {
      spare = compute();
      return spare;
    }
    return more.emplace(std::pair<std::uint64_t, Key>{hash, key}, compute()).first->second;
  }
};

}  // namespace spme
