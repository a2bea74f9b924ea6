// The CSV records of compute's outputs read back: quoted fields (a basis's
// source may hold a comma, a quote or a line end), both line ends, and a
// quoted field left open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/csv_records.hpp"
#include "compare/output_error.hpp"

namespace {

using spme::CsvRecords;

TEST(CsvRecords, SplitsFieldsAsTheWritersQuoteThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> records;
    std::vector<long> lines;
  };
  const std::vector<Case> cases = {
      {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"no final line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CRLF", "a,b\r\n1,\r\n", {{"a", "b"}, {"1", ""}}, {1, 2}},
      {"quoted comma and quote", "1,\"p,\"\"s\"\"\",3\n", {{"1", "p,\"s\"", "3"}}, {1}},
      {"quoted line end", "1,\"two\nlines\",3\n4\n", {{"1", "two\nlines", "3"}, {"4"}}, {1, 3}},
      {"empty fields", ",,\n", {{"", "", ""}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvRecords records("t.csv", c.text);
    std::vector<std::string> fields;
    std::size_t k = 0;
    while (records.next(fields)) {
      ASSERT_LT(k, c.records.size());
      EXPECT_EQ(fields, c.records[k]);
      EXPECT_EQ(records.line(), c.lines[k]);
      ++k;
    }
    EXPECT_EQ(k, c.records.size());
  }
}

TEST(CsvRecords, RefusesAQuotedFieldLeftOpenOrFollowedByText) {
  for (const std::string text : {"a\n1,\"open\n", "a\n1,\"closed\"x,2\n"}) {
    CsvRecords records("t.csv", text);
    std::vector<std::string> fields;
    ASSERT_TRUE(records.next(fields));
    try {
      records.next(fields);
      ADD_FAILURE() << "no error for " << text;
    } catch (const spme::OutputError& error) {
      EXPECT_EQ(error.location().file, "t.csv");
    }
  }
}

}  // namespace
