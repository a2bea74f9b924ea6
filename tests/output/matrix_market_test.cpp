// The Matrix Market output read back by SciPy's mmread and Python's csv
// module, bit for bit; and an output directory that appears whole or not
// at all: refused when it exists, replaced only when it holds nothing but
// this output, nothing left behind by a failure.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "core/orbit_label.hpp"
#include "output/matrix_market.hpp"
#include "output/sample_run.hpp"

namespace spme::testing {
namespace {

// What the reader script should print for `run`: the files in name order.
std::string expected_reading(const spme::ComputedRun& run) {
  std::map<std::string, std::string> files;
  std::string& basis = files["basis.csv"];
  basis = "basis header set|source|index|n|l|jh|mh|label|projection\n";
  for (const auto& set : run.sets) {
    int index = 0;
    for (const auto& o : set.orbits)
      basis += "basis " + std::to_string(set.set) + " [" + set.source + "] " + std::to_string(++index) + " " +
               std::to_string(o.n) + " " + std::to_string(o.l) + " " + std::to_string(o.jh) + " " +
               std::to_string(o.mh) + " " + spme::orbit_label(o) + " ok\n";
    const std::string size = std::to_string(set.orbits.size());
    for (const auto& op : set.operators) {
      const std::string name = "set" + std::to_string(set.set) + "_" + op.label + ".mtx";
      std::string& text = files[name];
      text = "file " + name + " coo_matrix " + size + "x" + size + " " + std::to_string(op.elements.size()) +
             " coordinate real general\n";
      for (const auto& e : op.elements)
        text += std::to_string(e.row) + " " + std::to_string(e.column) + " " + bits(e.value) + "\n";
    }
  }
  std::string all;
  for (const auto& [name, text] : files) all += text;
  return all;
}

TEST(MatrixMarket, ReadsBackBitForBitWithScipy) {
  SPME_REQUIRE_PYTHON("scipy.io");
  ScratchDir dir;
  const auto run = sample_run();
  spme::write_matrix_market(run, dir / "out", Existing::refuse);
  const auto reading = run_reader("read_matrix_market.py", dir / "out");
  ASSERT_EQ(reading.status, 0) << reading.err;
  EXPECT_EQ(reading.out, expected_reading(run));
  // Nothing beside the directory but the reader's own leftovers.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
}

TEST(MatrixMarket, StatesTheTriangleAndTheConventionsInTheHeader) {
  ScratchDir dir;
  spme::write_matrix_market(sample_run(), dir / "out", Existing::refuse);
  const std::string y0 = read_file(dir / "out" / "set1_Y0.mtx");
  EXPECT_TRUE(y0.starts_with("%%MatrixMarket matrix coordinate real general\n")) << y0;
  for (const char* phrase : {"Lower triangle only: every entry has row >= column", "Oscillator length 1",
                             "Radial phase (-1)^(n_row + n_column): on", "below 1e-10 are left out"})
    EXPECT_NE(y0.find(phrase), std::string::npos) << phrase;
  // The size line and the entries as written: full precision, 1-based.
  EXPECT_NE(y0.find("\n4 4 5\n1 1 0.1\n2 1 -2.5e-07\n3 3 1.0000000000000002\n"), std::string::npos) << y0;
  const std::string r = read_file(dir / "out" / "set1_R.mtx");
  EXPECT_NE(r.find("\n3 1 NaN\n4 1 -Infinity\n4 3 Infinity\n4 4 5e-324\n"), std::string::npos) << r;
  EXPECT_NE(read_file(dir / "out" / "set1_Y1.mtx").find("\n4 4 0\n"), std::string::npos);
  EXPECT_NE(read_file(dir / "out" / "set3_JX.mtx").find("Radial phase (-1)^(n_row + n_column): off"),
            std::string::npos);
}

TEST(MatrixMarket, RefusesAnExistingTargetAndLeavesItAlone) {
  ScratchDir dir;
  fs::create_directory(dir / "out");
  write_file(dir / "out" / "basis.csv", "mine\n");
  write_file(dir / "file", "mine\n");
  for (const char* name : {"out", "file"})
    EXPECT_FILE_ERROR(spme::write_matrix_market(sample_run(), dir / name, Existing::refuse), (dir / name).string(),
                      "exists; not overwritten")
        << name << " was overwritten";
  EXPECT_EQ(read_file(dir / "out" / "basis.csv"), "mine\n");
  EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{"basis.csv"});
  EXPECT_EQ(read_file(dir / "file"), "mine\n");
  EXPECT_EQ(names_in(dir.path()).size(), 2u);
}

TEST(MatrixMarket, ReplacesOnlyADirectoryHoldingNothingButItsOwnFiles) {
  ScratchDir dir;
  const auto run = sample_run();
  spme::write_matrix_market(run, dir / "out", Existing::refuse);
  write_file(dir / "out" / "set2_JY.mtx", "an older run's\n");
  auto smaller = run;
  smaller.sets.pop_back();
  spme::write_matrix_market(smaller, dir / "out", Existing::replace);
  EXPECT_EQ(names_in(dir / "out").size(), 4u);  // basis.csv and set1's three, nothing of before
  EXPECT_FALSE(fs::exists(dir / "out" / "set2_JY.mtx"));
  EXPECT_FALSE(fs::exists(dir / "out" / "set3_JX.mtx"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});

  // A file of the user's in it, even one named much like ours, or a target
  // that is not a directory: kept.
  write_file(dir / "file", "mine\n");
  for (const char* mine : {"notes.txt", "setup.mtx", "set1_.mtx", "set_Y0.mtx", "set1_Y0.mtx.orig"}) {
    write_file(dir / "out" / mine, "mine\n");
    for (const char* name : {"out", "file"})
      EXPECT_FILE_ERROR(spme::write_matrix_market(run, dir / name, Existing::replace), anything(),
                        containing("not replaced"))
          << name << " was replaced, holding " << mine;
    EXPECT_EQ(read_file(dir / "out" / mine), "mine\n");
    fs::remove(dir / "out" / mine);
  }
  EXPECT_EQ(names_in(dir / "out").size(), 4u);
  EXPECT_EQ(read_file(dir / "file"), "mine\n");
}

// An output the file system refuses, at the start or half-way, leaves
// nothing behind: no temporary directory, no file.
TEST(MatrixMarket, LeavesNothingBehindWhenItFails) {
  ScratchDir dir;
  EXPECT_THROW(spme::write_matrix_market(sample_run(), dir / "missing" / "deeper" / "out", Existing::refuse),
               FileError);
  // Half-way: an operator whose file cannot be made (a name with a '/').
  auto run = sample_run();
  run.sets.back().operators.back().label = "S/X";
  EXPECT_FILE_ERROR(spme::write_matrix_market(run, dir / "out", Existing::refuse),
                    (dir / "out" / "set3_S/X.mtx").string(), anything());
  EXPECT_TRUE(names_in(dir.path()).empty());

  // A directory that takes no new entry: read-only for an ordinary user;
  // the superuser, whom permissions do not bind, meets /proc instead.
  const bool superuser = ::geteuid() == 0;
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path target = superuser ? fs::path("/proc/spme-output") : dir / "locked" / "out";
  EXPECT_FILE_ERROR(spme::write_matrix_market(sample_run(), target, Existing::refuse), target.string(),
                    containing("cannot create a directory beside it"));
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_TRUE(names_in(dir / "locked").empty());
}

}  // namespace
}  // namespace spme::testing
