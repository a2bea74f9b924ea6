// The deck checker, one small fixture deck per kind of finding: what it
// reports, at which record and columns, with which severity, and the exit
// status that follows.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run.hpp"
#include "decks/deck_check.hpp"
#include "support/run_in_dir.hpp"

namespace {

using spme::DeckKind;

// Sets 2 to 4 of a pass-one deck left empty: one orbit record and one
// orbit-value record each, whatever they hold.
const std::string three_empty_sets = "\n\n\n\n\n\n";

// One fixture: a deck text, the pass it is checked as, and every finding expected, each formatted
// as format_finding writes it and in the order reported; an empty list means the checker must find
// nothing.
struct CheckCase {
  const char* name;
  DeckKind kind;
  std::string deck;
  std::vector<std::string> findings;
};

// GoogleTest prints a parameter through this overload when a case fails, so the message shows the
// case's name instead of the whole deck text.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Checks a deck held in memory under the file name its findings carry (tamu.dat for pass one,
// tamur.dat for any other kind) and turns each finding into its line, so a case compares with a
// plain vector of strings and an extra, missing or reordered finding fails.
std::vector<std::string> check(DeckKind kind, const std::string& deck) {
  const char* name = kind == DeckKind::pass_one ? "tamu.dat" : "tamur.dat";
  std::vector<std::string> lines;
  for (const auto& finding : spme::check_deck(kind, spme::InputUnit::from_memory(name, deck)))
    lines.push_back(spme::format_finding(finding));
  return lines;
}

// Built once, on the first call, and returned by reference, so ValuesIn reads a vector that lives
// for the whole run.
const std::vector<CheckCase>& check_cases() {
  // Pass-one decks end with three_empty_sets so sets 2 to 4 have their records. Orbit k of a
  // record takes ten columns under (2X,4I2), n at 10k-7 to 10k-6 and mh at 10k-1 to 10k, so orbit
  // 2 spans 13-20 with mh at 19-20. The last case keeps a warning found before a later record ends
  // the check with an error.
  static const std::vector<CheckCase> cases = {
      {"CleanPassOneDeck",
       DeckKind::pass_one,
       " 3 0 0 0 0 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n   0.25000   0.50000   0.75000\n" + three_empty_sets,
       {}},
      {"CleanPassTwoDeck", DeckKind::pass_two, " 3 0 0 0 0\n   1 1 2 2   1 1 2 1   1 1 1 1\n", {}},
      {"MissingRecord",
       DeckKind::pass_one,
       " 1 0 0 0 0 0\n   1 0 1 1\n",
       {"tamu.dat:3: error: end of file while a record was needed under (7F10.5)"}},
      {"MissingPassTwoOrbitRecord",
       DeckKind::pass_two,
       " 0 2 0 0 0\n",
       {"tamur.dat:2: error: end of file while a record was needed under (7(2X,4I2))"}},
      {"MalformedField",
       DeckKind::pass_one,
       " 1 0 0 0 0 0\n   1x0 1 1\n   0.25000\n",
       {"tamu.dat:2: columns 5-6: error: malformed integer field \"x0\" under (7(2X,4I2))"}},
      {"ShellWithMhIncreasing",
       DeckKind::pass_one,
       " 3 0 0 0 0 0\n   1 1 2 1   1 1 2 2   1 1 1 1\n   0.25000   0.50000   0.75000\n" + three_empty_sets,
       {"tamu.dat:2: columns 19-20: warning: the shell n l jh = 1 1 2 of set 1 lists mh = 2 (orbit 2) after "
        "mh = 1 (orbit 1): the Jx and Jy elements between them are never stored; list mh decreasing"}},
      {"RadialNumberBelowOne",
       DeckKind::pass_two,
       " 1 0 0 0 0\n   0 0 1 1\n",
       {"tamur.dat:2: columns 3-4: warning: orbit 1 of set 1 is not a physical state: n = 0 is below 1"}},
      {"NegativeOrbitalMomentum",
       DeckKind::pass_two,
       " 1 0 0 0 0\n   1-1 0 1\n",
       {"tamur.dat:2: columns 5-6: warning: orbit 1 of set 1 is not a physical state: l = -1 is negative",
        "tamur.dat:2: columns 7-8: warning: orbit 1 of set 1 is not a physical state: jh = 0 makes j = jh - 1/2 "
        "negative"}},
      {"JhNeitherLNorLPlusOne",
       DeckKind::pass_two,
       " 1 0 0 0 0\n   1 1 3 1\n",
       {"tamur.dat:2: columns 7-8: warning: orbit 1 of set 1 is not a physical state: jh = 3 is neither l = 1 "
        "nor l + 1 = 2"}},
      {"MhOutsideItsRange",
       DeckKind::pass_two,
       " 2 0 0 0 0\n   1 0 1 1   1 0 1 2\n",
       {"tamur.dat:2: columns 19-20: warning: orbit 2 of set 1 is not a physical state: mh = 2 lies outside "
        "1 - jh .. jh = 0 .. 1"}},
      {"DuplicateOrbit",
       DeckKind::pass_two,
       " 2 0 0 0 0\n   1 0 1 1   1 0 1 1\n",
       {"tamur.dat:2: columns 13-20: warning: orbit 2 of set 1 repeats orbit 1 (n l jh mh = 1 0 1 1)"}},
      {"BothParitiesInOneSet",
       DeckKind::pass_one,
       " 2 0 0 0 0 0\n   1 0 1 1   1 1 2 2\n   0.25000   0.50000\n" + three_empty_sets,
       {"tamu.dat:2: warning: set 1 mixes orbits of both parities: the quadrupole elements between them come "
        "from the truncated odd radial sum"}},
      {"BothParitiesInOnePassTwoSet",
       DeckKind::pass_two,
       " 2 0 0 0 0\n   1 0 1 1   1 1 2 2\n",
       {"tamur.dat:2: warning: set 1 mixes orbits of both parities: the r² elements between them come from "
        "the truncated odd radial sum"}},
      {"EchoAsterisks",
       DeckKind::pass_one,
       " 1 0 0 0 0 0\n   11011 1\n   0.25000\n" + three_empty_sets,
       {"tamu.dat:2: columns 5-6: warning: l = 10 of orbit 1 of set 1 does not fit its one column of the orbit "
        "echo and is written as *",
        "tamu.dat:2: columns 7-8: warning: jh = 11 of orbit 1 of set 1 does not fit its one column of the orbit "
        "echo and is written as *"}},
      {"ProjectionAsterisks",
       DeckKind::pass_one,
       " 1 0 0 0 0 0\n   1 8 911\n   0.25000\n" + three_empty_sets,
       {"tamu.dat:2: columns 9-10: warning: orbit 1 of set 1 is not a physical state: mh = 11 lies outside "
        "1 - jh .. jh = -8 .. 9",
        "tamu.dat:2: columns 9-10: warning: the projection -10.5 of orbit 1 of set 1 does not fit the four "
        "columns of the projection table and is written as ****"}},
      {"OrbitValueTooWide",
       DeckKind::pass_one,
       " 2 0 0 0 0 0\n   1 1 2 2   1 1 2 1\n   0.25000 1000.0000\n" + three_empty_sets,
       {"tamu.dat:3: columns 11-20: warning: the value 1000 of orbit 2 of set 1 does not fit the twelve columns "
        "of its copy (F12.8) and is written as asterisks"}},
      {"RecordsNeverRead",
       DeckKind::pass_two,
       " 1 0 0 0 0\n   1 0 1 1\n 1 0 0 0 0\n   1 0 1 1\n",
       {"tamur.dat:3: warning: records 3 to 4 are never read by the run"}},
      {"OneRecordNeverRead",
       DeckKind::pass_one,
       " 0 0 0 0 0 0\n" + three_empty_sets + "\n\nleft over\n",
       {"tamu.dat:10: warning: record 10 is never read by the run"}},
      {"WarningsBeforeAnErrorStay",
       DeckKind::pass_two,
       " 2 1 0 0 0\n   1 0 1 1   1 0 1 1\n   1 0 1x1\n",
       {"tamur.dat:2: columns 13-20: warning: orbit 2 of set 1 repeats orbit 1 (n l jh mh = 1 0 1 1)",
        "tamur.dat:3: columns 9-10: error: malformed integer field \"x1\" under (7(2X,4I2))"}},
  };
  return cases;
}

class DeckCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DeckCheck, ReportsEachFindingAtItsRecordAndColumns) {
  EXPECT_EQ(check(GetParam().kind, GetParam().deck), GetParam().findings);
}

// The generator makes each case's name its test's name; GoogleTest accepts only letters, digits
// and underscores there and needs them distinct, as these CamelCase names are.
INSTANTIATE_TEST_SUITE_P(Fixtures, DeckCheck, ::testing::ValuesIn(check_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A deck whose first set holds every state of the oscillator g shells with
// n = 1 to 3: more quadrupole elements than a listing of 400 entries could
// take, and more r² elements than one of 500.
std::string g_shells_deck(DeckKind kind) {
  // For n from 1 to 3 the l = 4 shells come as jh = 5 then jh = 4, mh running from jh down to 1 -
  // jh: 10 plus 8 orbits per n, 54 in all, with mh decreasing in each shell as the checker wants.
  std::ostringstream deck;
  std::vector<std::string> orbits;
  for (int n = 1; n <= 3; ++n)
    for (int jh = 5; jh >= 4; --jh)
      for (int mh = jh; mh >= 1 - jh; --mh) {
        std::ostringstream orbit;
        // Each orbit fills the ten columns of (2X,4I2): a one-digit mh gets a leading space and a
        // negative one takes both columns, so n = 1, jh = 5, mh = -4 gives "   1 4 5-4".
        orbit << "   " << n << " 4 " << jh << (mh < 0 || mh > 9 ? "" : " ") << mh;
        orbits.push_back(orbit.str());
      }
  // Set 1 gets its 54 orbits and the other sets none; only a pass-one header has the sixth field,
  // as in the clean fixtures.
  deck << orbits.size() << " 0 0 0 0" << (kind == DeckKind::pass_one ? " 0" : "") << '\n';
  // Seven orbits to a record; the newline after every seventh and the one after the loop close the
  // records, and 54 = 7 × 7 + 5 leaves five in the last.
  for (std::size_t i = 0; i < orbits.size(); ++i) deck << orbits[i] << (i % 7 == 6 ? "\n" : "");
  deck << '\n';
  if (kind == DeckKind::pass_one) {
    // Values follow seven to a record, each ten columns wide like the F10.5 fields of the clean
    // decks, then sets 2 to 4 are left empty.
    for (std::size_t i = 0; i < orbits.size(); ++i) deck << "   0.25000" << (i % 7 == 6 ? "\n" : "");
    deck << '\n' << three_empty_sets;
  }
  return deck.str();
}

// Entries per label in a listing file, fill entries left out.
std::map<std::string, int> listed_entries(const std::string& listing, std::size_t label_width) {
  // A listing record is taken as one exactly 72 characters long with a capital letter at column
  // 69, where its label starts; it holds four 17-column entries, one starting " 0 0" being fill.
  // label_width is 2 for pass-one labels such as Y0 and 1 for R.
  std::map<std::string, int> counts;
  std::istringstream in(listing);
  for (std::string record; std::getline(in, record);) {
    if (record.size() != 72 || record[68] < 'A' || record[68] > 'Z') continue;
    for (std::size_t k = 0; k < 4; ++k)
      if (record.substr(17 * k, 4) != " 0 0") ++counts[record.substr(68, label_width)];
  }
  return counts;
}

TEST(DeckCheckCapacity, NamesEveryOperatorWithMoreElementsThanEarlierListingsHeld) {
  const std::string tamu = g_shells_deck(DeckKind::pass_one);
  const std::string tamur = g_shells_deck(DeckKind::pass_two);
  // Both passes run in memory, so the counts expected come from the listings povel1 and povel2 the
  // run writes, not from fixed numbers.
  const spme::MemoryRun run = spme::run_in_memory(tamu, tamur);
  ASSERT_EQ(run.status, 0) << run.diagnostic;

  std::vector<std::string> expected;
  // Only labels past 400 entries are expected, and in this order, which the checker's findings
  // must follow.
  for (const auto& label : {"Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ"}) {
    const int count = listed_entries(run.povel1, 2)[label];
    if (count > 400)
      expected.push_back("tamu.dat:2: warning: set 1: " + std::string(label) + " has " + std::to_string(count) +
                         " non-negligible elements, more than the 400 an earlier listing file could hold; its "
                         "record counters past 99 are written as **");
  }
  // With no label past 400 the comparison below would only show that nothing was found.
  ASSERT_FALSE(expected.empty()) << "the fixture no longer overflows a pass-one listing";
  EXPECT_EQ(check(DeckKind::pass_one, tamu), expected);

  // The pass-two listing is held to 500 entries and labels R with one character.
  const int r_count = listed_entries(run.povel2, 1)["R"];
  ASSERT_GT(r_count, 500) << "the fixture no longer overflows a pass-two listing";
  EXPECT_EQ(check(DeckKind::pass_two, tamur),
            std::vector<std::string>{"tamur.dat:2: warning: set 1: R has " + std::to_string(r_count) +
                                     " non-negligible elements, more than the 500 an earlier listing file could "
                                     "hold"});
}

// No finding gives 0, warnings alone 2, and any error 1 even beside warnings.
TEST(DeckCheckStatus, ErrorsOutrankWarningsAndNothingIsZero) {
  using spme::Finding;
  using spme::Severity;
  const Finding warning{"tamu.dat", 2, {}, Severity::warning, "w"};
  const Finding error{"tamur.dat", 3, {}, Severity::error, "e"};
  EXPECT_EQ(spme::check_status({}), 0);
  EXPECT_EQ(spme::check_status({warning}), 2);
  EXPECT_EQ(spme::check_status({warning, error}), 1);
}

}  // namespace
