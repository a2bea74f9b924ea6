// Whole calls of read_records and write_records through memory-backed
// units: record counts under reversion, short and odd records, the message
// format of gam, and the diagnostics of failed reads.

#include "records/record_io.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "memory_units.hpp"
#include "records/record_error.hpp"

namespace spme {
namespace {

using Io = spme::records_test::MemoryUnits;

// Five two-column integer fields, which cover columns 1 to 10; read_header reads one record with
// it.
const Format header5("(5I2)");
// Each group skips two columns, then reads four two-column integers, so one pass of the format
// covers 70 columns. When the list outlasts the seven groups, the format restarts on a fresh
// record.
const Format orbits("(7(2X,4I2))");
// Seven ten-column reals with five implied decimals, so a field of digits with no point, such as
// "12345", reads as 0.12345.
const Format orbit_values("(7F10.5)");
// Each group is 2+1+1+3+3 = 10 columns, seven to a record. The closing 2X precedes no written
// text, so it adds nothing to the output.
const Format echo("(7(I2,2I1,I3,A3),2X)");
const Format projections("(18F4.1)");
const Format values12("(6F12.8)");
// Built on first use, so that a parser that rejects it fails the tests
// that use it rather than the start of the program.
const Format& message() {
  // A blank, the literal and one F10.5 value make the first record. The two slashes then end it
  // and add two empty records, three lines in all.
  static const Format format("(1X,'ARGUMENT IS NOT PROPER.  X = ',F10.5,//)");
  return format;
}

// Places for `n` orbits of four integers, filled with a sentinel so that a
// read that leaves a place alone shows.
struct Orbits {
  // The places point into values, so values must keep its size after construction; growing it
  // would leave every place dangling.
  explicit Orbits(int n) : values(static_cast<std::size_t>(4 * n), -77) {
    for (int& v : values) places.emplace_back(&v);
  }
  std::vector<int> values;
  std::vector<Place> places;
};

// One ten-column deck group: two blanks and four I2 fields.
std::string group(int n, int l, int jh, int mh) {
  char text[48];
  // %2d fills the two columns of an I2 field for values from -9 to 99; wider values would widen
  // the group and shift later fields.
  std::snprintf(text, sizeof text, "  %2d%2d%2d%2d", n, l, jh, mh);
  return text;
}

// The deck orbit (k, k % 5, k % 7, -(k % 3)) for k counted from 1.
std::vector<int> orbit(int k) { return {k, k % 5, k % 7, -(k % 3)}; }
std::string orbit_group(int k) {
  const auto o = orbit(k);
  return group(o[0], o[1], o[2], o[3]);
}

// The order matches the order in which read_records fills the places, orbit by orbit and four
// values each.
std::vector<int> expected_orbits(int n) {
  std::vector<int> all;
  for (int k = 1; k <= n; ++k) {
    for (int v : orbit(k)) all.push_back(v);
  }
  return all;
}

// Deck records of `n` orbits, seven to a record; the last one goes on
// past its orbits.
std::string orbit_records(int n) {
  std::string text;
  for (int k = 1; k <= n; ++k) {
    text += orbit_group(k);
    // A record ends after every seventh orbit and after the last. The trailing text sits where the
    // next group would start, but the list runs out before it is parsed.
    if (k % 7 == 0 || k == n) text += (k == n ? "  garbage beyond the last orbit\n" : "\n");
  }
  return text;
}

std::array<int, 5> read_header() {
  // The -77 sentinel shows any field the read leaves alone, while fields that lie past a short
  // record come back as 0.
  std::array<int, 5> h{-77, -77, -77, -77, -77};
  read_records(1, header5, {&h[0], &h[1], &h[2], &h[3], &h[4]});
  return h;
}

// The values of the record " 9 8 7 6 5" that follows the orbit records.
constexpr std::array<int, 5> trailer{9, 8, 7, 6, 5};

// ---------------------------------------------------------------- reading

TEST_F(Io, OrbitReadsTakeOneRecordPerSevenOrbits) {
  // The counts are one orbit, exactly one full record, one past it, two full records, and three
  // records with four groups in the last.
  for (int n : {1, 7, 8, 14, 18}) {
    SCOPED_TRACE(n);
    deck(orbit_records(n) + " 9 8 7 6 5\n");
    Orbits places(n);
    read_records(1, orbits, places.places);
    EXPECT_EQ(places.values, expected_orbits(n));
    // The next read starts on the record after the last one used.
    EXPECT_EQ(read_header(), trailer);
  }
}

TEST_F(Io, SecondRecordOfEightOrbitsIsReadOnlyInItsFirstGroup) {
  // Only the first group of the second record is needed. The x's after it would fail as integers,
  // so the match shows they are never parsed.
  deck(orbit_records(7) + group(8, 1, 2, 3) + "xxxxxxxxxx" + group(5, 5, 5, 5) + "\n 1\n");
  Orbits places(8);
  read_records(1, orbits, places.places);
  auto expected = expected_orbits(7);
  expected.insert(expected.end(), {8, 1, 2, 3});
  EXPECT_EQ(places.values, expected);
}

TEST_F(Io, SkippedColumnsMayHoldAnything) {
  // The 2X skips columns 1-2 and 11-12 without looking at them.
  deck("xx 1 2 3 4ab 5 6 7 8\n");
  Orbits places(2);
  read_records(1, orbits, places.places);
  EXPECT_EQ(places.values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Io, ShortRecordsReadAsBlanks) {
  // The header record is only " 3", so fields 2 to 5 read as 0. Seven orbits fit one pass of the
  // format, so groups 4 to 7 lie past the end of the 30-column record and read as zeros, with no
  // second record taken.
  deck(" 3\n" + orbit_group(1) + orbit_group(2) + orbit_group(3) + "\n");
  EXPECT_EQ(read_header(), (std::array<int, 5>{3, 0, 0, 0, 0}));
  Orbits places(7);
  read_records(1, orbits, places.places);
  auto expected = expected_orbits(3);
  expected.resize(28, 0);
  EXPECT_EQ(places.values, expected);
}

TEST_F(Io, FieldCutByTheEndOfTheRecord) {
  deck("  1.5\n    12\n");  // the second F field lies wholly past the end
  double a = -1, b = -1;
  read_records(1, orbit_values, {&a, &b});
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 0.0);
  deck("    12\n");  // a field cut inside: its missing columns are blanks
  read_records(1, orbit_values, {&a});
  // The trailing blanks are ignored rather than read as zeros: "12" with five implied decimals
  // gives 0.00012, where "    1200000" would give 12.0.
  EXPECT_EQ(a, 0.00012);
}

TEST_F(Io, RealValuesUnderReversion) {
  deck(
      "   1.50000  -0.25000     12345         7      -3.0    1.5E2    1.5D-1\n"
      "      -0.0\n");
  std::array<double, 8> v{};
  std::vector<Place> places;
  for (double& x : v) places.emplace_back(&x);
  // Eight places against seven fields take the eighth from the first field of the second record. A
  // field's own point overrides the implied decimals, E and D exponents both read, and "-0.0"
  // keeps its sign.
  read_records(1, orbit_values, places);
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], -0.25);
  EXPECT_EQ(v[2], 0.12345);
  EXPECT_EQ(v[3], 0.00007);
  EXPECT_EQ(v[4], -3.0);
  EXPECT_EQ(v[5], 150.0);
  EXPECT_EQ(v[6], 0.15);
  EXPECT_EQ(v[7], 0.0);
  EXPECT_TRUE(std::signbit(v[7]));
}

TEST_F(Io, EmptyListReadTakesOneRecord) {
  deck("not numbers at all\n 4\n");
  // Nothing is parsed, so even text that is not numbers is consumed as one record, and the next
  // read lands on " 4".
  read_records(1, header5, std::initializer_list<Place>{});
  EXPECT_EQ(read_header(), (std::array<int, 5>{4, 0, 0, 0, 0}));
}

TEST_F(Io, LineEndings) {
  // CR LF ends a record like LF: the CR would otherwise fall into field 2.
  deck(" 3\r\n 1 2 3 4 5\r\n");
  EXPECT_EQ(read_header(), (std::array<int, 5>{3, 0, 0, 0, 0}));
  EXPECT_EQ(read_header(), (std::array<int, 5>{1, 2, 3, 4, 5}));
  // An empty line is a record; the last line needs no line feed.
  deck("\n\r\n 6 7");
  EXPECT_EQ(read_header(), (std::array<int, 5>{0, 0, 0, 0, 0}));
  EXPECT_EQ(read_header(), (std::array<int, 5>{0, 0, 0, 0, 0}));
  EXPECT_EQ(read_header(), (std::array<int, 5>{6, 7, 0, 0, 0}));
  // Every record has been used, so the next read meets end of file.
  EXPECT_THROW(read_header(), RecordError);
}

TEST_F(Io, VeryLongLines) {
  // Each line is 100000 columns long, but only columns 1 to 10 are read. The rest is skipped, and
  // each line still counts as a single record.
  std::string long_line = " 1 2 3 4 5" + std::string(99990, '9');
  deck(long_line + "\n" + long_line + "\r\n 6\n");
  EXPECT_EQ(read_header(), (std::array<int, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(read_header(), (std::array<int, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(read_header(), (std::array<int, 5>{6, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------- failures

TEST_F(Io, EndOfFileInTheMiddleOfACall) {
  deck(std::string(70, ' ') + "\n");
  std::array<double, 10> v{};
  std::vector<Place> places;
  for (double& x : v) places.emplace_back(&x);
  try {
    // The blank record gives seven zeros; the eighth value needs a second record that is not
    // there. Record 2, counted from 1, is named, and columns().first is 0 because no column range
    // applies.
    read_records(1, orbit_values, places);
    FAIL() << "no failure";
  } catch (const RecordError& error) {
    EXPECT_STREQ(error.what(), "tamu.dat:2: end of file while a record was needed under (7F10.5)");
    EXPECT_EQ(error.file(), "tamu.dat");
    EXPECT_EQ(error.record(), 2);
    EXPECT_EQ(error.columns().first, 0);
    EXPECT_EQ(error.format(), "(7F10.5)");
  }
}

TEST_F(Io, EndOfFileOnAnEmptyDeck) {
  deck("");
  try {
    read_header();
    FAIL() << "no failure";
  } catch (const RecordError& error) {
    // With no record at all, the record needed is number 1.
    EXPECT_STREQ(error.what(), "tamu.dat:1: end of file while a record was needed under (5I2)");
  }
}

TEST_F(Io, MalformedIntegerField) {
  // After the 2X over columns 1-2, the first I2 reads " 1" from columns 3-4, and the second meets
  // "x1" in columns 5-6. Columns are counted from 1 and are inclusive.
  deck("   1x1 1 1\n");
  Orbits places(1);
  try {
    read_records(1, orbits, places.places);
    FAIL() << "no failure";
  } catch (const RecordError& error) {
    EXPECT_STREQ(error.what(), "tamu.dat:1: columns 5-6: malformed integer field \"x1\" under (7(2X,4I2))");
    EXPECT_EQ(error.file(), "tamu.dat");
    EXPECT_EQ(error.record(), 1);
    EXPECT_EQ(error.columns().first, 5);
    EXPECT_EQ(error.columns().last, 6);
    EXPECT_EQ(error.format(), "(7(2X,4I2))");
  }
}

TEST_F(Io, MalformedFieldsNameTheirRecordAndColumns) {
  const struct {
    std::string text;
    const Format* format;
    std::size_t values;
    const char* what;
  } cases[] = {
      {orbit_records(7) + "   1 1 1 1   2 2 2 2   3 3 33-\n", &orbits, 40,
       "tamu.dat:2: columns 29-30: malformed integer field \"3-\" under (7(2X,4I2))"},
      {"       1.5     1.2.3\n", &orbit_values, 2,
       "tamu.dat:1: columns 11-20: malformed real field \"     1.2.3\" under (7F10.5)"},
      {" 1\t2\n", &header5, 5, "tamu.dat:1: columns 3-4: malformed integer field \"\\t2\" under (5I2)"},
      {std::string(" 1 2 \0 ", 7), &header5, 5,
       "tamu.dat:1: columns 5-6: malformed integer field \" \\x00\" under (5I2)"},
      {" -\n", &header5, 5, "tamu.dat:1: columns 1-2: malformed integer field \" -\" under (5I2)"},
  };
  for (const auto& c : cases) {
    deck(c.text);
    std::vector<int> ints(c.values);
    std::vector<double> reals(c.values);
    std::vector<Place> places;
    for (std::size_t k = 0; k < c.values; ++k) {
      if (c.format == &orbit_values)
        places.emplace_back(&reals[k]);
      else
        places.emplace_back(&ints[k]);
    }
    try {
      read_records(1, *c.format, places);
      ADD_FAILURE() << "no failure for " << c.what;
    } catch (const RecordError& error) {
      EXPECT_STREQ(error.what(), c.what);
    }
  }
}

// ---------------------------------------------------------------- writing

TEST_F(Io, EchoRecordsOfSevenOrbits) {
  for (int n : {0, 1, 7, 8, 14, 15}) {
    SCOPED_TRACE(n);
    std::string& out = sink();
    std::vector<Value> values;
    // Four integers and one three-character string per orbit, matching the I2, I1, I1, I3 and A3
    // of a group.
    for (int k = 1; k <= n; ++k) values.insert(values.end(), {k, k % 3, 2 * (k % 5), 2 * k - 1, "/2 "});
    write_records(2, echo, values);
    std::string expected;
    for (int k = 1; k <= n; ++k) {
      char text[48];
      std::snprintf(text, sizeof text, "%2d%1d%1d%3d/2 ", k, k % 3, 2 * (k % 5), 2 * k - 1);
      expected += text;
      if (k % 7 == 0 || k == n) expected += '\n';
    }
    // An empty list still writes one record, an empty line.
    if (n == 0) expected = "\n";
    EXPECT_EQ(out, expected);
  }
}

TEST_F(Io, EchoFieldsOverflowIntoAsterisks) {
  std::string& out = sink();
  // 99 fits I2, but 10 and -1 each need two columns in an I1 and 1000 needs four in the I3. Each
  // field is filled with asterisks across its width: "*", "*", "***".
  write_records(2, echo, {99, 10, -1, 1000, "/2 "});
  EXPECT_EQ(out, "99*****/2 \n");
}

TEST_F(Io, ProjectionTableOfEighteenValues) {
  for (int n : {0, 1, 18, 19, 36, 37}) {
    SCOPED_TRACE(n);
    std::string& out = sink();
    std::vector<Value> values;
    std::string expected;
    for (int k = 1; k <= n; ++k) {
      // k % 20 runs from 0 to 19 here, so the magnitudes stay within 9.5 and every value fits
      // F4.1.
      const double v = (k % 2 ? -0.5 : 0.5) * (k % 20);  // -9.5 to 9.5
      values.emplace_back(v);
      char text[16];
      std::snprintf(text, sizeof text, "%4.1f", v);
      expected += text;
      if (k % 18 == 0 || k == n) expected += '\n';
    }
    if (n == 0) expected = "\n";
    write_records(2, projections, values);
    EXPECT_EQ(out, expected);
  }
  std::string& out = sink();
  write_records(2, projections, {0.0, -0.0, -10.5, 10.5, -0.04});
  // -0.0 keeps its sign, and -10.5 needs five columns, so it becomes "****". -0.04 rounds to -0.0
  // with its sign kept.
  EXPECT_EQ(out, " 0.0-0.0****10.5-0.0\n");
}

TEST_F(Io, OrbitValuesOfSixToARecord) {
  std::string& out = sink();
  std::vector<Value> values;
  for (int k = 1; k <= 7; ++k) values.emplace_back(k * 1.23456);
  // Six values go to a record, so the seventh starts a second one; F12.8 pads each value with two
  // leading blanks.
  write_records(2, values12, values);
  EXPECT_EQ(out,
            "  1.23456000  2.46912000  3.70368000  4.93824000  6.17280000  7.40736000\n"
            "  8.64192000\n");
}

TEST_F(Io, EmptyListWritesOneEmptyRecord) {
  for (const Format* format : {&header5, &orbits, &echo, &projections, &values12}) {
    std::string& out = sink();
    write_records(2, *format, std::initializer_list<Value>{});
    EXPECT_EQ(out, "\n") << format->text();
  }
}

TEST_F(Io, MessageOfGamIsThreeLines) {
  std::string& out = sink();
  write_records(2, message(), {0.5});
  EXPECT_EQ(out, " ARGUMENT IS NOT PROPER.  X =    0.50000\n\n\n");
  // 1 blank, a 29-character literal and the 10-column value make 40 columns before the first line
  // feed.
  EXPECT_EQ(out.find('\n'), 40u);
  out.clear();
  write_records(2, message(), {-1.0});
  EXPECT_EQ(out, " ARGUMENT IS NOT PROPER.  X =   -1.00000\n\n\n");
}

TEST_F(Io, PositionsBecomeBlanksOnlyBeforeWrittenText) {
  std::string& out = sink();
  write_records(2, Format("(I1,3X,I1,2X)"), {1, 2});
  write_records(2, Format("(I1,3X,I1,2X)"), {1});
  write_records(2, Format("(2X,A1)"), {"R"});
  // The first call drops its trailing 2X. The second stops when the list runs out after I1, so its
  // 3X is never written. The 2X before A1 becomes two blanks.
  EXPECT_EQ(out, "1   2\n1\n  R\n");
}

TEST_F(Io, WriteToAClosedUnitGoesToTheErrorStream) {
  units().close(2);
  ::testing::internal::CaptureStderr();
  // With unit 2 closed, the records go to the error stream and no exception is thrown.
  EXPECT_NO_THROW(write_records(2, message(), {0.5}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), " ARGUMENT IS NOT PROPER.  X =    0.50000\n\n\n");
}

TEST_F(Io, UnitsAreIndependent) {
  std::string& one = sink(2);
  std::string& two = sink(3);
  write_records(3, header5, {1});
  write_records(2, header5, {2});
  write_records(3, header5, {3});
  EXPECT_EQ(one, " 2\n");
  // Each unit has its own sink string, so records interleave by unit, not by call order.
  EXPECT_EQ(two, " 1\n 3\n");
}

}  // namespace
}  // namespace spme
