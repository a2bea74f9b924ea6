#include "records/listing.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "records/fields.hpp"
#include "records/record_io.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

constexpr std::size_t per_record = 4;
constexpr Entry fill{0, 0, 0.0};

// The widths of a listing format of the shape (4(2Iw,Ew.d),Aw,Iw), with E or
// D: the shape of both listing formats of the program.
struct ListingLayout {
  int index_width;  // row and column
  int value_width;
  int decimals;
  char letter;
  int label_width;
  int counter_width;
};

std::optional<ListingLayout> listing_layout(const Format& format) {
  using Kind = FormatItem::Kind;
  const std::vector<FormatItem>& items = format.items();
  const auto data = [](const FormatItem& item, Edit edit, int repeat) {
    return item.kind == Kind::data && item.edit == edit && item.repeat == repeat;
  };
  if (items.size() != 6 || items[0].kind != Kind::group_open || items[0].repeat != static_cast<int>(per_record) ||
      !data(items[1], Edit::I, 2) || items[3].kind != Kind::group_close || !data(items[4], Edit::A, 1) ||
      !data(items[5], Edit::I, 1)) {
    return std::nullopt;
  }
  const bool e = data(items[2], Edit::E, 1);
  if (!e && !data(items[2], Edit::D, 1)) return std::nullopt;
  return ListingLayout{items[1].width, items[2].width, items[2].decimals,
                       e ? 'E' : 'D',  items[4].width, items[5].width};
}

// The two-column integer fields of 0 to 99: the rows and columns of every
// listing (a set has at most 99 orbits), which take 60,000 of the fields of
// a run on the maximal deck.
constexpr std::array<std::array<char, 2>, 100> two_column_fields = [] {
  std::array<std::array<char, 2>, 100> fields{};
  for (int value = 0; value < 100; ++value) {
    fields[static_cast<std::size_t>(value)] = {value < 10 ? ' ' : static_cast<char>('0' + value / 10),
                                               static_cast<char>('0' + value % 10)};
  }
  return fields;
}();

// An integer field of `width` columns, as render_integer renders it: rows,
// columns and the record counter.
void put_index(char* at, int value, int width) {
  if (width == 2 && value >= 0 && value < 100) {
    const std::array<char, 2>& field = two_column_fields[static_cast<std::size_t>(value)];
    at[0] = field[0];
    at[1] = field[1];
    return;
  }
  render_integer(at, value, width);
}

// The records of a listing rendered field by field straight into one
// buffer, in the order and with the renderers that the record layer would
// use for the same format and values: the walk of the format and the
// handling of a list of values per record cost more than the fields
// themselves (half the instructions of a run on the maximal deck).
void write_laid_out(OutputUnit& unit, const ListingLayout& layout, std::string_view label,
                    std::span<const Entry> entries) {
  const int entry_width = 2 * layout.index_width + layout.value_width;
  std::string record(per_record * static_cast<std::size_t>(entry_width) +
                         static_cast<std::size_t>(layout.label_width + layout.counter_width),
                     ' ');
  std::string label_field(static_cast<std::size_t>(layout.label_width), ' ');
  render_text(label_field.data(), label, layout.label_width);
  int counter = 0;
  for (std::size_t written = 0; written < entries.size(); written += per_record) {
    ++counter;
    const std::size_t remaining = entries.size() - written;
    char* at = record.data();
    for (std::size_t k = 0; k < per_record; ++k) {
      const Entry& entry = k < remaining ? entries[written + k] : fill;
      put_index(at, entry.row, layout.index_width);
      at += layout.index_width;
      put_index(at, entry.column, layout.index_width);
      at += layout.index_width;
      render_exponent(at, entry.value, layout.value_width, layout.decimals, layout.letter);
      at += layout.value_width;
    }
    std::copy_n(label_field.data(), label_field.size(), at);
    at += layout.label_width;
    put_index(at, remaining <= per_record ? 0 : counter, layout.counter_width);
    unit.write_record(record);
  }
}

}  // namespace

void write_listing(int unit, const Format& format, std::string_view label, std::span<const Entry> entries) {
  if (entries.empty()) return;
  if (const std::optional<ListingLayout> layout = listing_layout(format)) {
    write_laid_out(units().output(unit), *layout, label, entries);
    return;
  }
  // Any other format: one call of the record layer per record.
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
