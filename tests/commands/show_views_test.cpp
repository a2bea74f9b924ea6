// The views of `spme show`: the dense table with orbit headers, valid JSON
// also for values that are not finite, and a well-formed SVG heat map with
// one cell per listed element whatever the names it shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/json_valid.hpp"
#include "commands/python_reader.hpp"
#include "commands/xml_well_formed.hpp"
#include "core/orbit_label.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// A scratch directory holding the decks of `folder` and the listings of a run.
void run_decks(const fs::path& folder, const fs::path& dir) {
  fs::create_directories(dir);
  copy_decks(folder, dir);
  ASSERT_EQ(run_in_dir(dir).status, 0);
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Entries listed in the CSV view for one set and operator.
std::size_t csv_entries(const fs::path& dir, int set, const std::string& op) {
  const auto csv = run_in_dir(dir, "show --format csv --set " + std::to_string(set) + " --op " + op);
  EXPECT_EQ(csv.status, 0) << csv.err;
  return count_of(csv.out, "\n") - 1;
}

TEST(OrbitLabel, NamesTheStateInPhysicsNotation) {
  struct Case {
    spme::Orbit orbit;
    const char* label;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 2}, "0d5/2 m=3/2"},         {{1, 0, 1, 1}, "0s1/2 m=1/2"},    {{2, 1, 1, 0}, "1p1/2 m=-1/2"},
      {{3, 7, 8, -6}, "2k15/2 m=-13/2"},     {{1, 20, 21, 1}, "0z41/2 m=1/2"}, {{1, 21, 22, 1}, "0(l=21)43/2 m=1/2"},
      {{0, -1, 0, 1}, "-1(l=-1)-1/2 m=1/2"},
  };
  for (const Case& c : cases) EXPECT_EQ(spme::orbit_label(c.orbit), c.label);
}

TEST(TableView, ShowsTheLowerTriangleWithOrbitHeaders) {
  ScratchDir dir;
  run_decks(reference_runs / "l1_shell_decreasing", dir.path());
  const auto shown = run_in_dir(dir.path(), "show --set 1 --op JX");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "tamu.dat set 1: JX (3 of 6 elements listed in povel1.dat)\n"
            "                0p3/2 m=3/2  0p3/2 m=1/2  0p1/2 m=1/2\n"
            "1  0p3/2 m=3/2            0\n"
            "2  0p3/2 m=1/2     0.866025           -1\n"
            "3  0p1/2 m=1/2            0            0          0.5\n");
}

TEST(JsonView, IsValidJsonWithValuesThatAreNotFiniteAsStrings) {
  ScratchDir dir;
  run_decks(reference_runs / "nonphysical_1", dir.path());
  const auto shown = run_in_dir(dir.path(), "show --format json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(json_problem(shown.out), "");
  EXPECT_NE(shown.out.find("\"NaN\""), std::string::npos);
  EXPECT_EQ(count_of(shown.out, "NaN"), count_of(shown.out, "\"NaN\""));
}

TEST(JsonView, EscapesTheNamesItQuotes) {
  ScratchDir dir;
  const fs::path odd = dir / "say \"spme\"";
  run_decks(reference_runs / "one_orbit", odd);
  const auto shown = run_in_dir(dir.path(), "show 'say \"spme\"' --format json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(json_problem(shown.out), "");
  EXPECT_NE(shown.out.find(R"("deck": "say \"spme\"/tamu.dat")"), std::string::npos) << shown.out;
}

// The CSV view names the orbits of each element after the columns it has
// always had, so readers of those keep working: Python's csv reads the
// labels, and they are those of the JSON view's orbits at that row and
// column.
TEST(CsvView, AddsTheOrbitLabelsAfterTheColumnsItHad) {
  REQUIRE_PYTHON_MODULES("csv");
  ScratchDir dir;
  run_decks(reference_runs / "sd_shell_phase", dir.path());
  const auto csv = run_in_dir(dir.path(), "show --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  write_file(dir / "show.csv", csv.out);
  const auto json = run_in_dir(dir.path(), "show --format json");
  ASSERT_EQ(json.status, 0) << json.err;
  write_file(dir / "show.json", json.out);
  const auto checked = run_python(dir.path(), R"(import csv, json
rows = list(csv.reader(open('show.csv', newline='')))
assert rows[0] == ['set', 'operator', 'row', 'column', 'value', 'row_label', 'column_label'], rows[0]
labels = {}
for p in json.load(open('show.json'))['passes']:
    for s in p['sets']:
        labels[(p['deck'], s['set'])] = [o['label'] for o in s['orbits']]
checked = 0
for row in rows[1:]:
    assert len(row) == 7, row
    deck = 'tamur.dat' if row[1] == 'R' else 'tamu.dat'
    orbits = labels[(deck, int(row[0]))]
    assert row[5] == orbits[int(row[2]) - 1] and row[6] == orbits[int(row[3]) - 1], row
    assert ' m=' in row[5]
    checked += 1
print(checked)
)");
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_GT(std::atoi(checked.out.c_str()), 100);
}

TEST(SvgView, IsWellFormedWithOneCellPerListedElement) {
  ScratchDir scratch;
  struct Case {
    const char* folder;
    int set;
    const char* op;
  };
  // Signs of both kinds, NaN cells, a set of 99 orbits, the r² listing.
  const std::vector<Case> cases = {{"p_shell", 1, "SX"},
                                   {"nonphysical_1", 1, "Y0"},
                                   {"nonphysical_1", 2, "R"},
                                   {"max", 1, "Y1"},
                                   {"sd_shell_phase", 2, "JY"}};
  for (const Case& c : cases) {
    const fs::path dir = scratch / c.folder;
    if (!fs::exists(dir)) run_decks(reference_runs / c.folder, dir);
    const std::string arguments = "show --set " + std::to_string(c.set) + " --op " + c.op + " --svg map.svg";
    const auto result = run_in_dir(dir, arguments);
    ASSERT_EQ(result.status, 0) << c.folder << ": " << result.err;
    EXPECT_EQ(result.out, "");
    const std::string svg = read_file(dir / "map.svg");
    EXPECT_EQ(xml_problem(svg), "") << c.folder << " " << c.op;
    const std::size_t listed = csv_entries(dir, c.set, c.op);
    EXPECT_GT(listed, 0u) << c.folder << " " << c.op;
    EXPECT_EQ(count_of(svg, "</title></rect>"), listed) << c.folder << " " << c.op;
  }
}

TEST(SvgView, EscapesMarkupInTheNamesItShows) {
  ScratchDir scratch;
  const fs::path dir = scratch / "a&b<c>\"d\"";
  run_decks(reference_runs / "one_orbit", dir);
  const auto result = run_in_dir(scratch.path(), "show 'a&b<c>\"d\"' --set 1 --op R --svg map.svg");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string svg = read_file(scratch / "map.svg");
  EXPECT_EQ(xml_problem(svg), "");
  EXPECT_NE(svg.find("a&amp;b&lt;c&gt;&quot;d&quot;/tamur.dat set 1: R"), std::string::npos);
  // Control characters, which XML holds nowhere, are shown as \xNN.
  run_decks(reference_runs / "one_orbit", scratch /
                                              "e\x01"
                                              "f\x1b");
  const auto control = run_in_dir(scratch.path(),
                                  "show 'e\x01"
                                  "f\x1b' --set 1 --op R --svg control.svg");
  ASSERT_EQ(control.status, 0) << control.err;
  const std::string shown = read_file(scratch / "control.svg");
  EXPECT_EQ(xml_problem(shown), "");
  EXPECT_NE(shown.find("e\\x01f\\x1b/tamur.dat set 1: R"), std::string::npos);
}

// A heat map is written beside its file and renamed when whole: a write
// the file-size limit refuses leaves the earlier map as it was, and no
// hidden file.
TEST(SvgView, AFailedWriteLeavesTheEarlierMap) {
  ScratchDir scratch;
  run_decks(reference_runs / "max", scratch.path());
  write_file(scratch / "map.svg", "earlier\n");
  const auto result = run_in_dir(
      scratch.path(),
      "-c \"ulimit -f 4; exec '" + std::string(SPME_EXECUTABLE) + "' show --set 1 --op Y0 --svg map.svg\"", "/bin/sh");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("spme: map.svg: cannot write: File too large", 0), 0u) << result.err;
  EXPECT_EQ(read_file(scratch / "map.svg"), "earlier\n");
  for (const auto& entry : fs::directory_iterator(scratch.path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// The map is drawn on an opaque white canvas: without one, a viewer with a
// dark background shows the black labels and the white cells of small
// elements on black, and the map all but vanishes.
TEST(SvgView, IsDrawnOnAnOpaqueBackground) {
  ScratchDir scratch;
  run_decks(reference_runs / "p_shell", scratch.path());
  const auto result = run_in_dir(scratch.path(), "show --set 1 --op JX --svg map.svg");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string svg = read_file(scratch / "map.svg");
  const auto attribute = [&](const std::string& name) {
    const std::size_t at = svg.find(" " + name + "=\"", svg.find("<svg ")) + name.size() + 3;
    return svg.substr(at, svg.find('"', at) - at);
  };
  // The first thing drawn (the elements after it paint over it), as large
  // as the picture.
  const std::size_t first = svg.find('<', svg.find('>', svg.find("<svg ")));
  EXPECT_EQ(svg.substr(first, svg.find('>', first) + 1 - first), "<rect x=\"0\" y=\"0\" width=\"" + attribute("width") +
                                                                     "\" height=\"" + attribute("height") +
                                                                     "\" fill=\"#ffffff\"/>")
      << svg.substr(0, 600);
}

TEST(SvgView, RefusesASetWithoutOrbitsOrAnOperatorTheDeckLeavesOut) {
  ScratchDir scratch;
  run_decks(reference_runs / "spin_extent_on", scratch.path());
  const auto no_orbits = run_in_dir(scratch.path(), "show --set 3 --op SX --svg map.svg");
  EXPECT_EQ(no_orbits.status, 1);
  EXPECT_EQ(no_orbits.err, "spme: show: tamu.dat set 3 has no orbit\n");
  const auto left_out = run_in_dir(scratch.path(), "show --set 1 --op SY --svg map.svg");
  EXPECT_EQ(left_out.status, 1);
  EXPECT_EQ(left_out.err, "spme: show: tamu.dat set 1 lists no SY: the deck's spin-extent flag is 1\n");
  EXPECT_FALSE(fs::exists(scratch / "map.svg"));
}

// The two checkers above must reject what they are there to catch.
TEST(DocumentCheckers, RejectMalformedDocuments) {
  EXPECT_EQ(xml_problem("<svg><rect x=\"1\"/></svg>"), "");
  EXPECT_NE(xml_problem("<svg><rect x=\"1\"></svg>"), "");
  EXPECT_NE(xml_problem("<svg><text>a & b</text></svg>"), "");
  EXPECT_NE(xml_problem("<svg><text>a < b</text></svg>"), "");
  EXPECT_NE(xml_problem("<svg x=1></svg>"), "");
  EXPECT_NE(xml_problem("<svg></svg><svg></svg>"), "");
  EXPECT_EQ(json_problem(R"({"a": [1, -2.5e-3, "x\"y", null]})"), "");
  EXPECT_NE(json_problem(R"({"a": NaN})"), "");
  EXPECT_NE(json_problem(R"({"a": [1, 2,]})"), "");
  EXPECT_NE(json_problem(R"({"a": 01})"), "");
}

}  // namespace
}  // namespace spme::testing
