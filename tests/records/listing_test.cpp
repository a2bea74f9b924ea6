// Sparse listings in both variants: records of four entries closed by the
// label and a counter, the final record with fill entries and counter 0.

#include "records/listing.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "memory_units.hpp"
#include "records/fields.hpp"
#include "records/record_io.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

using Listing = spme::records_test::MemoryUnits;

// Describes the two listing layouts of 72 columns. The label field is 72 − 68 − counter_width
// wide: two columns in pass one and one in pass two.
struct Variant {
  const char* name;
  int unit;
  Format format;
  const char* label;
  char letter;        // exponent letter of the value fields
  int counter_width;  // columns of the counter field
};

const Variant pass_one{"pass one", 2, Format("(4(2I2,E13.6),A2,I2)"), "Y0", 'E', 2};
const Variant pass_two{"pass two", 3, Format("(4(2I2,D13.6),A1,I3)"), "R", 'D', 3};

// Entry k (from 1) of a made-up lower triangle, values of both signs.
Entry entry(int k) {
  // Rows take four entries each, so k = 1–4 is row 1 and k = 5–8 is row 2, and the column cycles
  // within the row. For example, k = 6 gives row 2 and column 5 % 2 + 1 = 2; since 6 % 3 == 0 the
  // value is −6/7.
  const int row = (k - 1) / 4 + 1;
  return {row, (k - 1) % row + 1, (k % 3 == 0 ? -1.0 : 1.0) * k / 7.0};
}

std::vector<Entry> entries(int c) {
  std::vector<Entry> list;
  for (int k = 1; k <= c; ++k) list.push_back(entry(k));
  return list;
}

// The 17 columns of one entry, built from the field renderers.
std::string entry_text(const Entry& e, char letter) {
  // The expected text comes from the same field renderers the writer uses. The checks therefore
  // test the record layout, not the number formatting.
  std::string text;
  render_integer(text, e.row, 2);
  render_integer(text, e.column, 2);
  render_exponent(text, e.value, 13, 6, letter);
  return text;
}

// Every record must end in a line feed. Any bytes after the last one fail the EXPECT, and empty
// text yields no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line feed";
  return out;
}

// entry(1) is (1, 1, 1/7). A single entry makes the only record also the final one, with counter 0
// and three fill entries.
TEST_F(Listing, FinalRecordsPinned) {
  std::string& one = sink(2);
  write_listing(2, pass_one.format, "Y0", entries(1));
  EXPECT_EQ(one, " 1 1 0.142857E+00 0 0 0.000000E+00 0 0 0.000000E+00 0 0 0.000000E+00Y0 0\n");

  std::string& two = sink(3);
  // 99 fills both I2 columns, giving "9999". 1e-120 needs a three-digit exponent, so the D is
  // dropped ("0.100000-119"). Five entries make record 1 with counter 1 and a final record holding
  // −0.0, sign kept, plus three fills.
  write_listing(3, pass_two.format, "R",
                std::vector<Entry>{{12, 3, -0.70710678}, {99, 99, 1.5}, {2, 1, 1e-120}, {3, 3, 2.0}, {4, 1, -0.0}});
  EXPECT_EQ(two,
            "12 3-0.707107D+009999 0.150000D+01 2 1 0.100000-119 3 3 0.200000D+01R  1\n"
            " 4 1-0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00 0 0 0.000000D+00R  0\n");
}

// Checks every record of a listing of `c` entries: length, entries in
// order, fill entries, label and counter.
void check_listing(const Variant& v, const std::string& out, int c) {
  SCOPED_TRACE(std::string(v.name) + ", " + std::to_string(c) + " entries");
  const std::vector<std::string> records = lines(out);
  // The record count rounds up. For example, c = 0 gives 0 records, 5 gives 2, and 400 gives 100.
  const int expected_records = (c + 3) / 4;
  ASSERT_EQ(static_cast<int>(records.size()), expected_records);
  const std::string fill = entry_text({0, 0, 0.0}, v.letter);
  for (int r = 1; r <= expected_records; ++r) {
    const std::string& record = records[static_cast<std::size_t>(r - 1)];
    ASSERT_EQ(record.size(), 72u) << "record " << r;
    for (int slot = 0; slot < 4; ++slot) {
      const int k = 4 * (r - 1) + slot + 1;
      const std::string expected = k <= c ? entry_text(entry(k), v.letter) : fill;
      EXPECT_EQ(record.substr(static_cast<std::size_t>(17 * slot), 17), expected) << "record " << r << " slot " << slot;
    }
    const std::string label = record.substr(68, 72 - 68 - static_cast<std::size_t>(v.counter_width));
    EXPECT_EQ(label, v.label) << "record " << r;
    std::string counter;
    // Records are numbered from 1, but the final record carries 0 instead of its number.
    render_integer(counter, r == expected_records ? 0 : r, v.counter_width);
    EXPECT_EQ(record.substr(72 - static_cast<std::size_t>(v.counter_width)), counter) << "record " << r;
  }
}

TEST_F(Listing, RecordCountsCountersAndFillEntries) {
  for (const Variant* v : {&pass_one, &pass_two}) {
    // c = 0 must write nothing at all, not a final record of fill entries.
    for (int c : {0, 1, 2, 3, 4, 5, 8, 9, 400}) {
      std::string& out = sink(v->unit);
      const std::vector<Entry> list = entries(c);
      write_listing(v->unit, v->format, v->label, list);
      check_listing(*v, out, c);
    }
  }
}

// Eight entries divide evenly. The second record is full, without a fill entry, and is still final
// with counter 0.
TEST_F(Listing, FourRemainingEntriesMakeTheFinalRecord) {
  std::string& out = sink(2);
  write_listing(2, pass_one.format, "JX", entries(8));
  const auto records = lines(out);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(68), "JX 1");
  EXPECT_EQ(records[1].substr(0, 17), entry_text(entry(5), 'E'));
  EXPECT_EQ(records[1].substr(51, 17), entry_text(entry(8), 'E'));
  EXPECT_EQ(records[1].substr(68), "JX 0");
}

// 400 entries give 100 records, so record 99 carries counter 99. Pass two's 500 entries give 125
// records, and the three-column counter holds 124.
TEST_F(Listing, FullListingsOfThePasses) {
  std::string& one = sink(2);
  write_listing(2, pass_one.format, "SZ", entries(400));
  const auto first = lines(one);
  ASSERT_EQ(first.size(), 100u);
  EXPECT_EQ(first[98].substr(68), "SZ99");
  EXPECT_EQ(first[99].substr(0, 17), entry_text(entry(397), 'E'));
  EXPECT_EQ(first[99].substr(68), "SZ 0");

  std::string& two = sink(3);
  write_listing(3, pass_two.format, "R", entries(500));
  const auto second = lines(two);
  ASSERT_EQ(second.size(), 125u);
  EXPECT_EQ(second[123].substr(68), "R124");
  EXPECT_EQ(second[124].substr(68), "R  0");
}

// 404 entries give 101 records. Counter 100 does not fit two columns and is written as asterisks;
// the final record still shows 0.
TEST_F(Listing, CounterPastTwoColumnsIsAsterisks) {
  std::string& out = sink(2);
  write_listing(2, pass_one.format, "Y4", entries(404));
  const auto records = lines(out);
  ASSERT_EQ(records.size(), 101u);
  EXPECT_EQ(records[98].substr(68), "Y499");
  EXPECT_EQ(records[99].substr(68), "Y4**");
  EXPECT_EQ(records[100].substr(68), "Y4 0");
}

// Non-finite values are written as text right-aligned in the 13 value columns, with no exponent
// letter. The three entries are followed by one fill entry.
TEST_F(Listing, NonFiniteValuesFillTheirField) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::string& out = sink(3);
  write_listing(3, pass_two.format, "R", std::vector<Entry>{{1, 1, nan}, {2, 1, inf}, {2, 2, -inf}});
  EXPECT_EQ(out, " 1 1          NaN 2 1     Infinity 2 2    -Infinity 0 0 0.000000D+00R  0\n");
}

// Two listings written one after the other on the same unit each count from 1 and end with 0.
TEST_F(Listing, EveryListingStartsItsCounterAgain) {
  std::string& out = sink(2);
  write_listing(2, pass_one.format, "Y1", entries(6));
  write_listing(2, pass_one.format, "Y3", entries(6));
  const auto records = lines(out);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].substr(68), "Y1 1");
  EXPECT_EQ(records[1].substr(68), "Y1 0");
  EXPECT_EQ(records[2].substr(68), "Y3 1");
  EXPECT_EQ(records[3].substr(68), "Y3 0");
}

// The records of a listing, one write_records call each: what the listing
// writer must give for any format.
std::string through_record_layer(int unit, const Format& format, std::string_view label,
                                 const std::vector<Entry>& list) {
  // Serves as the reference writer. Each record is four entries, padded with the fill entry, then
  // the label and the counter. The counter is 0 once at most four entries remain, otherwise
  // written/4 + 1. For c = 7, record 1 gets counter 1 and record 2 gets 0.
  std::string out;
  units().open_output(unit, OutputUnit::to_memory("listing", out));
  const Entry fill{0, 0, 0.0};
  for (std::size_t written = 0; written < list.size(); written += 4) {
    std::vector<Value> values;
    for (std::size_t k = 0; k < 4; ++k) {
      const Entry& e = written + k < list.size() ? list[written + k] : fill;
      values.insert(values.end(), {e.row, e.column, e.value});
    }
    values.emplace_back(label);
    values.emplace_back(list.size() - written <= 4 ? 0 : static_cast<int>(written / 4 + 1));
    write_records(unit, format, values);
  }
  units().close(unit);
  return out;
}

// The listing formats of both passes are laid out directly, any other
// format goes through the record layer record by record; either way the
// bytes are those of the record layer, also for fields that overflow.
TEST_F(Listing, SameBytesAsTheRecordLayer) {
  // The list mixes NaN, both infinities and −0.0 with a tiny and a huge exponent. Its integers
  // overflow I2, such as 100 and −10. Forty made-up entries follow, so c takes the values 1, 4, 7
  // and 48.
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<Entry> list = {{1, 1, std::numeric_limits<double>::quiet_NaN()},
                             {2, 1, -inf},
                             {2, 2, inf},
                             {3, 1, -0.0},
                             {100, 3, 1e-120},
                             {-5, 99, 9.9999996e98},
                             {7, -10, -1.0 / 3.0},
                             {8, 8, 6.02214076e23}};
  for (int k = 1; k <= 40; ++k) list.push_back(entry(k));
  const Format other("(4(2I3,E12.4),A4,I4)");
  // This format has F fields where the listing shape has E or D, and its integers are not written
  // as a repeat of two.
  const Format unlike("(4(I2,I2,F13.6),A2,I2)");  // not of the listing shape
  for (const Format* format : {&pass_one.format, &pass_two.format, &other, &unlike}) {
    for (std::size_t c : {std::size_t{1}, std::size_t{4}, std::size_t{7}, list.size()}) {
      const std::vector<Entry> part(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(c));
      const std::string expected = through_record_layer(2, *format, "SX", part);
      std::string& out = sink(2);
      write_listing(2, *format, "SX", part);
      EXPECT_EQ(out, expected) << format->text() << ", " << c << " entries";
    }
  }
}

}  // namespace
}  // namespace spme
