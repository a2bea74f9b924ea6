#pragma once
// The record-layer reader under one input format of the decks, on arbitrary
// bytes. Input: two bytes giving the number of values per call (little
// endian, taken modulo max_values + 1), then the deck. The deck is read call
// after call with the same list until a call fails; each call must either
// fill every place within the field's range or end with a RecordError that
// points into the deck.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace spme::fuzzing {

struct ReadTarget {
  std::string_view format;  // one of the deck formats
  bool reals;               // F fields (doubles) rather than I fields (ints)
  int values_per_record;    // values one record holds before reversion
  int field_width;          // columns of every field
  int max_values;           // largest list tried
};

int fuzz_read_records(const ReadTarget& target, const std::uint8_t* data, std::size_t size);

}  // namespace spme::fuzzing
