// The basis as CSV: each orbit's signed projection is the shortest text of
// (mh - 1/2)(-1)^(l - mh), whether its text was kept from an orbit before or
// worked out afresh (magnitudes beyond those kept, signs of both kinds), and
// a source holding a comma or a quote is quoted.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "output/basis_table.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BasisCsv, ProjectionsAndQuotedSources) {
  ComputedRun run;
  ComputedSet plain;
  plain.set = 1;
  plain.source = "N<=1";
  // Small and large |m| (2|m| from 1 to 401), each sign, and repeats.
  plain.orbits = {{1, 0, 1, 1},        {1, 1, 2, 2},     {1, 1, 2, -1},       {1, 1, 2, 2}, {1, 150, 151, 151},
                  {1, 150, 151, -150}, {1, 200, 201, 1}, {1, 200, 200, -199}, {2, 3, 4, 4}, {2, 3, 4, -3}};
  ComputedSet quoted;
  quoted.set = 2;
  quoted.source = "deck \"a\", pass 2";
  quoted.orbits = {{1, 0, 1, 0}};
  run.sets = {plain, quoted};

  const std::vector<std::string> lines = lines_of(basis_csv(run));
  ASSERT_EQ(lines.size(), 1 + plain.orbits.size() + quoted.orbits.size());
  EXPECT_EQ(lines[0], "set,source,index,n,l,jh,mh,label,projection");
  for (std::size_t k = 0; k < plain.orbits.size(); ++k) {
    const std::string& line = lines[1 + k];
    const std::string projection = line.substr(line.rfind(',') + 1);
    EXPECT_EQ(projection, shortest_text(signed_projection(plain.orbits[k]))) << line;
    EXPECT_EQ(line.rfind("1,N<=1," + std::to_string(k + 1) + ",", 0), 0u) << line;
  }
  EXPECT_EQ(lines.back().rfind("2,\"deck \"\"a\"\", pass 2\",1,1,0,1,0,", 0), 0u) << lines.back();
}

}  // namespace
}  // namespace spme
