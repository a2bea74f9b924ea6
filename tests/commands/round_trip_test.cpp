// What `spme show --format csv` reads back from a run equals the matrices
// computed here from the element blocks, to the six digits the listings
// print, for every example and reference deck pair: every element at least
// as large as the threshold of its pass appears, with its value, and no other.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "algebra/radelm.hpp"
#include "core/parity.hpp"
#include "decks/deck.hpp"
#include "pass_one/angular_spin.hpp"
#include "pass_one/quadrupole.hpp"
#include "records/fields.hpp"
#include "records/units.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// (set, operator) -> the (row, column, six-digit value) of every element.
using Key = std::tuple<int, std::string>;
// One listed entry of a matrix. The value is kept as E13.6 text, so two listings match when they
// agree to six digits, not bit for bit.
struct Element {
  int row = 0;
  int column = 0;
  std::string digits;  // E13.6 text of the value
  bool operator==(const Element&) const = default;
};
using Matrices = std::map<Key, std::vector<Element>>;

// This lets gtest print the elements of a mismatching vector.
std::ostream& operator<<(std::ostream& out, const Element& e) {
  return out << "(" << e.row << ", " << e.column << ", " << e.digits << ")";
}

// Both sides go through spme::render_exponent with the same width, digits and exponent letter, so
// they are rounded identically before being compared.
std::string six_digits(double value) {
  std::string text;
  spme::render_exponent(text, value, 13, 6, 'E');
  return text;
}

// The three spellings used for values that are not finite are mapped before from_chars is tried.
double csv_value(const std::string& text) {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A field that is not wholly a number fails the test, but its row is still kept.
  EXPECT_TRUE(ec == std::errc{} && end == text.data() + text.size()) << "not a number: " << text;
  return value;
}

// Fields are split on every comma with no quoting, so a label that contains a comma breaks the row
// into more than seven fields; such a row is reported and skipped. Rows are grouped by (set,
// operator) in the order they were printed.
Matrices parse_csv(const std::string& csv) {
  Matrices read;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "set,operator,row,column,value,row_label,column_label");
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    if (fields.size() != 7) {
      ADD_FAILURE() << "not seven fields: " << line;
      continue;
    }
    read[{std::stoi(fields[0]), fields[1]}].push_back(
        {std::stoi(fields[2]), std::stoi(fields[3]), six_digits(csv_value(fields[4]))});
  }
  return read;
}

// The deck text is attached as unit 1 and closed again after reading, so the next deck can reuse
// that unit.
spme::Deck deck_of(const fs::path& path, spme::DeckKind kind) {
  const std::string text = read_file(path);
  spme::units().open_input(1, spme::InputUnit::from_memory(path.filename().string(), text));
  spme::Deck deck = spme::read_deck(1, kind);
  spme::units().close(1);
  // gtest builds this message only when the assertion fails, that is when failure is set, so the
  // dereference happens only then.
  EXPECT_FALSE(deck.failure) << deck.failure->what();
  return deck;
}

// Appends (row, column, value) to the listing of `key` unless the value is
// below the threshold; NaN is never below it.
void keep(Matrices& m, const Key& key, int row, int column, double value, double threshold) {
  // The threshold is inclusive: with 1e-10, a value of 1e-10 is kept and 9.9e-11 is dropped.
  if (!(std::fabs(value) < threshold)) m[key].push_back({row, column, six_digits(value)});
}

Matrices expected_matrices(const fs::path& folder) {
  Matrices expected;
  std::string gamma_messages;  // the Gamma function's complaints about n < 1
  // Unit 2 is routed into gamma_messages, so whatever is written to it while computing stays in
  // memory. It is closed before returning.
  spme::units().open_output(2, spme::OutputUnit::to_memory("povel1.dat", gamma_messages));

  const spme::Deck one = deck_of(folder / "tamu.dat", spme::DeckKind::pass_one);
  // With a spin-extent flag of 1, SY and SZ are never listed (see the skip below).
  const bool sx_only = one.spin_extent_flag == 1;
  for (int s = 1; s <= 4; ++s) {
    const auto& orbits = one.sets[static_cast<std::size_t>(s - 1)].orbits;
    for (std::size_t i = 0; i < orbits.size(); ++i) {
      // Only the lower triangle and the diagonal are computed, with rows and columns numbered from
      // 1.
      for (std::size_t j = 0; j <= i; ++j) {
        const auto row = spme::prepare(orbits[i]);
        const auto column = spme::prepare(orbits[j]);
        const auto q = spme::quadrupole_elements(row, column, one.phase_flag == 1);
        const auto a = spme::angular_spin_elements(row, column, sx_only);
        const std::vector<std::pair<std::string, double>> elements = {
            {"Y0", q.y0}, {"Y1", q.y1}, {"Y3", q.y3}, {"Y2", q.y2}, {"Y4", q.y4},
            {"JX", a.jx}, {"JY", a.jy}, {"SX", a.sx}, {"SY", a.sy}, {"SZ", a.sz}};
        for (const auto& [label, value] : elements) {
          if (sx_only && (label == "SY" || label == "SZ")) continue;
          // Pass-one elements are kept from 1e-10 up; the r elements of pass two are kept from
          // 1e-7 up.
          keep(expected, {s, label}, static_cast<int>(i + 1), static_cast<int>(j + 1), value, 1e-10);
        }
      }
    }
  }

  const spme::Deck two = deck_of(folder / "tamur.dat", spme::DeckKind::pass_two);
  for (int s = 1; s <= 4; ++s) {
    const auto& orbits = two.sets[static_cast<std::size_t>(s - 1)].orbits;
    for (std::size_t i = 0; i < orbits.size(); ++i) {
      for (std::size_t j = 0; j <= i; ++j) {
        const spme::Orbit& a = orbits[i];
        const spme::Orbit& b = orbits[j];
        // Both principal numbers are passed one lower than the deck gives them.
        double r = spme::radelm(2, a.n - 1, a.l, b.n - 1, b.l);
        // With a phase flag of 1, the sign comes from the sum of the lowered numbers; for n = 2
        // and n = 1 that sum is 1.
        if (two.phase_flag == 1) r = spme::parity_sign(static_cast<long long>(a.n - 1) + (b.n - 1)) * r;
        keep(expected, {s, "R"}, static_cast<int>(i + 1), static_cast<int>(j + 1), r, 1e-7);
      }
    }
  }
  spme::units().close(2);
  return expected;
}

class RoundTrip : public ::testing::TestWithParam<fs::path> {};

TEST_P(RoundTrip, ShowReadsBackTheMatricesOfTheRun) {
  ScratchDir dir;
  copy_decks(GetParam(), dir.path());
  // A run without arguments writes the listings that show then reads.
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);

  const auto shown = run_in_dir(dir.path(), "show --format csv");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  const Matrices read = parse_csv(shown.out);
  const Matrices expected = expected_matrices(GetParam());

  // Each computed (set, operator) must be shown with the same elements in the same order. The loop
  // below adds that nothing else is shown.
  for (const auto& [key, elements] : expected) {
    const auto found = read.find(key);
    ASSERT_NE(found, read.end()) << "set " << std::get<0>(key) << " " << std::get<1>(key) << " not shown";
    EXPECT_EQ(found->second, elements) << "set " << std::get<0>(key) << " " << std::get<1>(key);
  }
  for (const auto& [key, elements] : read)
    EXPECT_TRUE(expected.contains(key)) << "set " << std::get<0>(key) << " " << std::get<1>(key)
                                        << " shown but never computed";
}

// Reference folders keep their own names, while example folders are prefixed with "example_", so a
// folder name present in both still gives two distinct test names.
INSTANTIATE_TEST_SUITE_P(Decks, RoundTrip, ::testing::ValuesIn(deck_folders({example_decks, reference_runs})),
                         [](const auto& info) {
                           return info.param.parent_path().filename().string() == "examples"
                                      ? "example_" + info.param.filename().string()
                                      : info.param.filename().string();
                         });

}  // namespace
}  // namespace spme::testing
