// The deck writer: the exact bytes of both decks, the refusal of what
// their fields cannot hold, and the two decks written both or neither.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "basis/basis.hpp"
#include "basis/deck_writer.hpp"
#include "support/atomic_files.hpp"
#include "support/test_support.hpp"

namespace spme::testing {
namespace {

// n from 1 for `count` orbits of the s shells 0s, 1s, ...: all distinct.
std::vector<Orbit> s_orbits(int count) {
  std::vector<Orbit> orbits;
  for (int n = 1; n <= count; ++n) orbits.push_back({n, 0, 1, 1});
  return orbits;
}

TEST(DeckWriter, WritesBothLayoutsToTheByte) {
  // Set 1: eight orbits (two orbit and two value records); set 2 empty;
  // set 3: one orbit with a value; set 4 empty.
  DeckContents contents;
  contents.phase_flag = 1;
  contents.spin_extent_flag = 1;
  DeckBasis first;
  first.orbits = s_orbits(8);
  first.values = {1.5, -0.25, 0.0, 12.34567, -999.99999, 0.00001, 3.0, -2.0};
  DeckBasis third;
  third.orbits = {{1, 2, 3, -2}};
  third.values = {};  // 0.0 unless given
  contents.sets = {first, DeckBasis{}, third};
  const spme::DeckTexts texts = spme::render_decks(contents);
  EXPECT_EQ(texts.pass_one,
            " 8 0 1 0 1 1\n"
            "   1 0 1 1   2 0 1 1   3 0 1 1   4 0 1 1   5 0 1 1   6 0 1 1   7 0 1 1\n"
            "   8 0 1 1\n"
            "   1.50000  -0.25000   0.00000  12.34567-999.99999   0.00001   3.00000\n"
            "  -2.00000\n"
            "\n"
            "\n"
            "   1 2 3-2\n"
            "   0.00000\n"
            "\n"
            "\n");
  EXPECT_EQ(texts.pass_two,
            " 8 0 1 0 1\n"
            "   1 0 1 1   2 0 1 1   3 0 1 1   4 0 1 1   5 0 1 1   6 0 1 1   7 0 1 1\n"
            "   8 0 1 1\n"
            "   1 2 3-2\n");
}

TEST(DeckWriter, TakesNinetyNineOrbitsAndRefusesOneMore) {
  DeckContents contents;
  DeckBasis set;
  set.orbits = s_orbits(99);
  contents.sets = {set};
  EXPECT_NO_THROW(spme::render_decks(contents));
  contents.sets[0].orbits = s_orbits(100);
  try {
    spme::render_decks(contents);
    FAIL();
  } catch (const spme::BasisError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("set 1 has 100 orbits, more than the 99"), std::string::npos) << what;
    EXPECT_NE(what.find("spme compute"), std::string::npos) << what;
  }
}

TEST(DeckWriter, RefusesWhatItsFieldsCannotHold) {
  struct Case {
    Orbit orbit;
    double value;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {{100, 0, 1, 1}, 0.0, "n = 100 does not fit"},
      {{1, 10, 11, -10}, 0.0, "mh = -10 does not fit"},
      {{1, 0, 1, 1}, 10000.0, "does not fit the deck's F10.5 field"},
      {{1, 0, 1, 1}, -1000.0, "the value -1000 does not fit"},
      {{1, 0, 1, 1}, 0.123456, "the value 0.123456 does not fit"},
      {{1, 0, 1, 1}, 1e-6, "does not fit"},
  };
  for (const Case& c : cases) {
    DeckContents contents;
    DeckBasis set;
    set.source = "basis.txt";
    set.orbits = {c.orbit};
    set.values = {c.value};
    contents.sets = {DeckBasis{}, set};
    try {
      spme::render_decks(contents);
      ADD_FAILURE() << c.problem;
    } catch (const spme::BasisError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("basis.txt: set 2", 0), 0u) << what;
      EXPECT_NE(what.find(c.problem), std::string::npos) << what;
      // A basis too large for a deck is one spme compute takes; a value is
      // only made to fit.
      EXPECT_EQ(what.find("spme compute") != std::string::npos, c.value == 0.0) << what;
    }
  }
  // The widest that fit.
  DeckContents contents;
  DeckBasis set;
  set.orbits = {{99, 99, 99, 99}, {1, 9, 10, -9}};
  set.values = {9999.99999, -999.99999};
  contents.sets = {set};
  EXPECT_NO_THROW(spme::render_decks(contents));
}

TEST(DeckWriter, RefusesExistingDecksUnlessToldToReplaceThem) {
  const spme::DeckTexts texts{"new one\n", "new two\n"};
  for (const char* existing : {"tamu.dat", "tamur.dat"}) {
    ScratchDir dir;
    write_file(dir / existing, "old\n");
    EXPECT_FILE_ERROR(spme::write_decks(dir.path(), texts, false), anything(),
                      containing("exists; not overwritten (--force replaces it)"))
        << existing;
    EXPECT_EQ(read_file(dir / existing), "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1) << existing;
    spme::write_decks(dir.path(), texts, true);
    EXPECT_EQ(read_file(dir / "tamu.dat"), "new one\n");
    EXPECT_EQ(read_file(dir / "tamur.dat"), "new two\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2) << existing;
  }
}

// The second file fails when its bytes are handed to the file system (a
// file-size limit the first stays below): the first, already in place,
// must be taken back, to its earlier contents or to nothing.
TEST(FilesTogether, TakeBackTheFirstWhenTheSecondFails) {
  const std::string small(100, 'a');
  const std::string large(100000, 'b');
  for (const bool first_existed : {false, true}) {
    ScratchDir dir;
    if (first_existed) write_file(dir / "one", "earlier\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
      spme::write_files_together({{dir / "one", small}, {dir / "two", large}}, spme::Existing::replace);
    } catch (const spme::FileError& error) {
      failed = true;
      EXPECT_NE(std::string(error.what()).find("two"), std::string::npos) << error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(failed);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    if (first_existed) {
      EXPECT_EQ(read_file(dir / "one"), "earlier\n");
      EXPECT_EQ(names, std::vector<std::string>{"one"});
    } else {
      EXPECT_TRUE(names.empty()) << names.front();
    }
  }
}

}  // namespace
}  // namespace spme::testing
