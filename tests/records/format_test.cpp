// Parsing record formats into items, the reversion point, rejection of
// malformed formats, and the order in which a walk visits the items.

#include "records/format.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "records/walk.hpp"

namespace spme {
namespace {

using Kind = FormatItem::Kind;

// The formats that the passes and gam use.
constexpr const char* program_formats[] = {
    "(5I2)",
    "(6I2)",
    "(7(2X,4I2))",
    "(7F10.5)",
    "(7(I2,2I1,I3,A3),2X)",
    "(4(2I2,E13.6),A2,I2)",
    "(18F4.1)",
    "(6F12.8)",
    "(1X,'ARGUMENT IS NOT PROPER.  X = ',F10.5,//)",
    "(4(2I2,D13.6),A1,I3)",
};

TEST(Format, EveryProgramFormatParses) {
  for (const char* text : program_formats) {
    EXPECT_NO_THROW({
      Format format(text);
      EXPECT_EQ(format.text(), text);
      EXPECT_EQ(format.reversion_point(), 0u) << text;
    }) << text;
  }
}

TEST(Format, OrbitFormatItems) {
  const Format format("(7(2X,4I2))");
  const auto& items = format.items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, Kind::group_open);
  EXPECT_EQ(items[0].repeat, 7);
  EXPECT_EQ(items[0].partner, 3);
  EXPECT_EQ(items[1].kind, Kind::skip);
  EXPECT_EQ(items[1].width, 2);
  EXPECT_EQ(items[2].kind, Kind::data);
  EXPECT_EQ(items[2].edit, Edit::I);
  EXPECT_EQ(items[2].repeat, 4);
  EXPECT_EQ(items[2].width, 2);
  EXPECT_EQ(items[3].kind, Kind::group_close);
  EXPECT_EQ(items[3].partner, 0);
}

TEST(Format, ListingFormatItems) {
  const Format format("(4(2I2,D13.6),A1,I3)");
  const auto& items = format.items();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[2].kind, Kind::data);
  EXPECT_EQ(items[2].edit, Edit::D);
  EXPECT_EQ(items[2].width, 13);
  EXPECT_EQ(items[2].decimals, 6);
  EXPECT_EQ(items[4].edit, Edit::A);
  EXPECT_EQ(items[4].width, 1);
  EXPECT_EQ(items[5].edit, Edit::I);
  EXPECT_EQ(items[5].width, 3);
}

TEST(Format, MessageFormatItems) {
  // A comma may stand before a slash: ",//)" ends the message of gam.
  const Format format("(1X,'ARGUMENT IS NOT PROPER.  X = ',F10.5,//)");
  const auto& items = format.items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].kind, Kind::skip);
  EXPECT_EQ(items[1].kind, Kind::literal);
  EXPECT_EQ(items[1].text, "ARGUMENT IS NOT PROPER.  X = ");
  EXPECT_EQ(items[2].edit, Edit::F);
  EXPECT_EQ(items[2].width, 10);
  EXPECT_EQ(items[2].decimals, 5);
  EXPECT_EQ(items[3].kind, Kind::slash);
  EXPECT_EQ(items[4].kind, Kind::slash);
}

TEST(Format, LiteralWithDoubledApostrophe) {
  const Format format("('IT''S',I1)");
  EXPECT_EQ(format.items()[0].text, "IT'S");
}

TEST(Format, SlashWithOrWithoutCommas) {
  for (const char* text : {"(I1/I1)", "(I1,/I1)", "(I1/,I1)", "(I1,/,I1)", "(/I1)", "(/,I1)", "(I1/)", "(I1,/)"}) {
    EXPECT_NO_THROW(Format{text}) << text;
  }
}

TEST(Format, ReversionPointIsTheLastTopLevelGroup) {
  EXPECT_EQ(Format("(I1,2(I1,I2),I3,3(I4),I5)").reversion_point(), 6u);
  EXPECT_EQ(Format("(I1,2(I1,(I2)),I3)").reversion_point(), 1u);  // nested: the outer group
  EXPECT_EQ(Format("(1X,I1,I2)").reversion_point(), 0u);          // no group: the first item
}

TEST(Format, MalformedFormatsAreRejected) {
  for (const char* text : {
           "",           // nothing
           "I2",         // no parentheses
           "(I2",        // unclosed
           "I2)",        //
           "(I2))",      // text after the end
           "(I2)X",      //
           "()",         // no data descriptor
           "(2X)",       //
           "(/)",        //
           "(I2,(1X))",  // reversion would reach no data descriptor
           "(i2)",       // lower case
           "(I2 )",      // blank outside a literal
           "( I2)",      //
           "(I)",        // width missing
           "(I0)",       // width below 1
           "(0I2)",      // repeat below 1
           "(0X,I2)",    //
           "(F10)",      // decimals missing
           "(F10.)",     //
           "(E13)",      //
           "(Q2)",       // unknown descriptor
           "(G13.6)",    //
           "(I2,)",      // stray commas
           "(,I2)",      //
           "(I2,,I2)",   //
           "(I2I2)",     // comma missing
           "(2I2(I1))",  //
           "('ABC,I2)",  // unterminated literal
           "(I99999)",   // number too large
       }) {
    EXPECT_THROW(Format{text}, std::invalid_argument) << "\"" << text << "\"";
  }
  const auto nested = [](int levels) {
    return "(" + std::string(static_cast<std::size_t>(levels), '(') + "I1" +
           std::string(static_cast<std::size_t>(levels), ')') + ")";
  };
  EXPECT_NO_THROW(Format{nested(Format::max_depth)});
  EXPECT_THROW(Format{nested(Format::max_depth + 1)}, std::invalid_argument);
}

TEST(Format, RejectionNamesTheFormat) {
  try {
    Format format("(I2,)");
    FAIL() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "record format \"(I2,)\": a comma before a right parenthesis");
  }
}

// ---------------------------------------------------------------- walking

// Records what a walk visits, one word per call.
struct Trace {
  std::string log;
  void field(const FormatItem& item, std::size_t index) {
    constexpr char letters[] = "IFEDA";
    log += letters[static_cast<int>(item.edit)] + std::to_string(item.width) + "#" + std::to_string(index) + " ";
  }
  void skip(int columns) { log += std::to_string(columns) + "X "; }
  void literal(std::string_view text) { log += "'" + std::string(text) + "' "; }
  void next_record() { log += "/ "; }
};

std::string walk(const char* text, std::size_t values) {
  Trace trace;
  walk_format(Format(text), values, trace);
  return trace.log;
}

TEST(Walk, VisitsItemsAndRevertsForMoreValues) {
  const struct {
    const char* format;
    std::size_t values;
    const char* expected;
  } cases[] = {
      // Stop at the first data descriptor without a value; positions,
      // literals and slashes before it are still visited.
      {"(I2)", 0, ""},
      {"(2(1X,I1))", 2, "1X I1#0 1X I1#1 "},
      {"(2(1X,I1))", 3, "1X I1#0 1X I1#1 / 1X I1#2 1X "},
      {"(I1,2X)", 1, "I1#0 2X "},
      {"(I1,'x')", 2, "I1#0 'x' / I1#1 'x' "},
      {"(1X,'AB',F10.5,//)", 1, "1X 'AB' F10#0 / / "},
      {"(1X,'AB',F10.5,//)", 0, "1X 'AB' "},
      // A repeated descriptor counts one value each.
      {"(3I1)", 7, "I1#0 I1#1 I1#2 / I1#3 I1#4 I1#5 / I1#6 "},
      // Reversion resumes at the last top-level group with its full count.
      {"(I1,2(I1,I2))", 8, "I1#0 I1#1 I2#2 I1#3 I2#4 / I1#5 I2#6 I1#7 "},
      {"(I1,2(I1,I2),I3)", 9, "I1#0 I1#1 I2#2 I1#3 I2#4 I3#5 / I1#6 I2#7 I1#8 "},
      {"(I1,2(I1,(I2)),I3)", 9, "I1#0 I1#1 I2#2 I1#3 I2#4 I3#5 / I1#6 I2#7 I1#8 "},
      {"(I1,2(I1,2(I2)))", 8, "I1#0 I1#1 I2#2 I2#3 I1#4 I2#5 I2#6 / I1#7 "},
      {"(1X,I1,I2)", 3, "1X I1#0 I2#1 / 1X I1#2 "},
      // Groups within a record, then reversion on a new record.
      {"(4(2I2,E13.6),A2,I2)", 14, "I2#0 I2#1 E13#2 I2#3 I2#4 E13#5 I2#6 I2#7 E13#8 I2#9 I2#10 E13#11 A2#12 I2#13 "},
  };
  for (const auto& c : cases) EXPECT_EQ(walk(c.format, c.values), c.expected) << c.format << " with " << c.values;
}

TEST(Walk, OrbitRecordsHoldSevenOrbits) {
  // 18 orbits of four values: records of 7, 7 and 4 orbits.
  const std::string log = walk("(7(2X,4I2))", 72);
  std::size_t records = 1;
  for (std::size_t at = log.find("/ "); at != std::string::npos; at = log.find("/ ", at + 1)) ++records;
  EXPECT_EQ(records, 3u);
  EXPECT_NE(log.find("I2#27 / 2X I2#28 "), std::string::npos);  // orbit 8 opens record 2
  EXPECT_NE(log.find("I2#55 / 2X I2#56 "), std::string::npos);  // orbit 15 opens record 3
  EXPECT_EQ(log.substr(log.size() - 9), "I2#71 2X ");
}

}  // namespace
}  // namespace spme
