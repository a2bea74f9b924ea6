#pragma once
// Walks a parsed record format for a list of `value_count` values, calling
//   visitor.field(item, index)  for each value with its data descriptor,
//   visitor.skip(columns)       for nX,
//   visitor.literal(text)       for a quoted literal,
//   visitor.next_record()       for a slash and for format reversion.
// The walk stops at the first data descriptor for which no value is left,
// or at the final parenthesis when every value has been edited.

#include <array>
#include <cstddef>

#include "records/format.hpp"

namespace spme {

template <class Visitor>
void walk_format(const Format& format, std::size_t value_count, Visitor& visitor) {
  struct Pass {
    std::size_t open;
    int remaining;
  };
  std::array<Pass, Format::max_depth> groups{};
  std::size_t depth = 0;
  std::size_t next_value = 0;
  const auto& items = format.items();
  std::size_t at = 0;
  for (;;) {
    if (at == items.size()) {
      // The final right parenthesis: done, or revert to the last top-level
      // group (or the start) on a new record.
      if (next_value == value_count) return;
      visitor.next_record();
      at = format.reversion_point();
      depth = 0;
      continue;
    }
    const FormatItem& item = items[at];
    switch (item.kind) {
      case FormatItem::Kind::data:
        for (int r = 0; r < item.repeat; ++r) {
          if (next_value == value_count) return;
          visitor.field(item, next_value++);
        }
        break;
      case FormatItem::Kind::skip:
        visitor.skip(item.width);
        break;
      case FormatItem::Kind::literal:
        visitor.literal(item.text);
        break;
      case FormatItem::Kind::slash:
        visitor.next_record();
        break;
      case FormatItem::Kind::group_open:
        groups[depth++] = {at, item.repeat};
        break;
      case FormatItem::Kind::group_close:
        if (--groups[depth - 1].remaining > 0) {
          at = groups[depth - 1].open + 1;
          continue;
        }
        --depth;
        break;
    }
    ++at;
  }
}

}  // namespace spme
