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
  // The value for `key` if the table holds it. With insert() below, for
  // callers that keep the computation out of line.
  const Value* find(const Key& key, std::uint64_t hash) const {
    for (std::size_t at = slot(hash);; at = (at + 1) & (index_.size() - 1)) {
      const std::uint16_t number = index_[at];
      if (number == 0) return nullptr;
      const Entry& entry = entries_[number - 1u];
      if (entry.key == key) return &entry.value;
    }
  }
  bool full() const { return used_ == capacity; }
  // Stores the value of a key the table does not hold; the table must not
  // be full.
  const Value& insert(const Key& key, std::uint64_t hash, const Value& value) {
    std::size_t at = slot(hash);
    while (index_[at] != 0) at = (at + 1) & (index_.size() - 1);
    Entry& entry = entries_[used_++];
    entry = {key, value};
    index_[at] = static_cast<std::uint16_t>(used_);
    return entry.value;
  }

  template <class Compute>
  const Value& get(const Key& key, std::uint64_t hash, Compute&& compute) {
    std::size_t at = static_cast<std::size_t>(hash >> (64 - index_bits));
    for (;; at = (at + 1) & (index_.size() - 1)) {
      const std::uint16_t number = index_[at];  // entry number + 1, 0 when free
      if (number == 0) break;
      const Entry& entry = entries_[number - 1u];
      if (entry.key == key) return entry.value;
    }
    if (used_ == capacity) {
      spare_ = compute();
      return spare_;
    }
    Entry& entry = entries_[used_++];
    entry = {key, compute()};
    index_[at] = static_cast<std::uint16_t>(used_);
    return entry.value;
  }

 private:
  static std::size_t slot(std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - index_bits)); }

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
// each call site a map of its own. Everything is out of line and cold, for
// the callers' miss paths: the look-ups of the tables stay as they were.
template <class Tag, class Key, class Value, std::size_t limit = std::size_t{1} << 22>
struct RememberedBeyond {
  [[gnu::noinline, gnu::cold]] static const Value* find(const Key& key, std::uint64_t hash) {
    const Map& more = map();
    const auto found = more.find({hash, key});
    return found == more.end() ? nullptr : &found->second;
  }
  [[gnu::noinline, gnu::cold]] static const Value& store(const Key& key, std::uint64_t hash, const Value& value) {
    Map& more = map();
    if (more.size() >= limit) {
      thread_local Value spare{};
      spare = value;
      return spare;
    }
    return more.emplace(Hashed{hash, key}, value).first->second;
  }

 private:
  struct Hashed {
    std::uint64_t hash;
    Key key;
    bool operator==(const Hashed& other) const { return hash == other.hash && key == other.key; }
  };
  struct ByHash {
    // The hash is mixed already; the map only needs it again.
    std::size_t operator()(const Hashed& k) const noexcept { return k.hash; }
  };
  using Map = std::unordered_map<Hashed, Value, ByHash>;

  static Map& map() {
    thread_local Map more;
    return more;
  }
};

}  // namespace spme
