#include "records/listing.hpp"

#include <array>

#include "records/record_io.hpp"

namespace spme {

void write_listing(int unit, const Format& format, std::string_view label,
                   std::span<const Entry> entries) {
  constexpr std::size_t per_record = 4;
  constexpr Entry fill{0, 0, 0.0};
  int counter = 0;
  for (std::size_t written = 0; written < entries.size(); written += per_record) {
    ++counter;
    const std::size_t remaining = entries.size() - written;
    // Four remaining entries still make the final record, never a full one.
    const bool final_record = remaining <= per_record;
    std::array<Value, 3 * per_record + 2> values;
    for (std::size_t k = 0; k < per_record; ++k) {
      const Entry& entry = k < remaining ? entries[written + k] : fill;
      values[3 * k] = entry.row;
      values[3 * k + 1] = entry.column;
      values[3 * k + 2] = entry.value;
    }
    values[3 * per_record] = label;
    values[3 * per_record + 1] = final_record ? 0 : counter;
    write_records(unit, format, values);
  }
}

}  // namespace spme
