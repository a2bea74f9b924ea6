// `spme diff` on the outputs of `spme compute`: one run in two formats, the
// legacy values against the exact ones, elements on one side only, and the
// operands it refuses (other bases or conventions, a missing basis
// companion, a JSON output, a compute output against a listing, a file
// that departs from what compute writes), each with its status.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "output/hdf5_file.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// The summary for the six R elements of a single `0p` run with nothing changed. Cases prefix it
// with the name of operand A, as diff does.
const std::string same_r =
    "R: 6 compared, 6 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 "
    "only in A, 0 only in B";

// Each case first runs one or more `spme compute` commands in a fresh scratch directory, may alter
// their output, then runs diff on the named files. The same 0/1/2 statuses as for runs apply: no
// difference beyond tolerance, a difference, or operands that cannot be compared.
TEST(DiffOutputs, ComparesTheOutputsOfComputeInAnyPairOfFormats) {
  struct Case {
    const char* name;
    // Run in order with the scratch directory as working directory. A failing compute stops the
    // whole test, because later cases would read no outputs.
    std::vector<std::string> computes;  // the arguments of each spme compute run first
    // Runs after the computes, so it sees and may edit what they wrote.
    std::function<void(const fs::path& dir)> prepare;
    const char* arguments;
    int status;
    // Each must end a line somewhere in stdout. Their order and the other lines are not checked.
    std::vector<std::string> out_lines;  // lines that must be printed
    std::string err;
  };
  // For cases that diff the outputs exactly as compute wrote them.
  const auto nothing = [](const fs::path&) {};
  // Passed to `--deck` as an absolute path, so the computes do not depend on the scratch directory
  // holding the decks.
  const std::string sd = (example_decks / "sd_shell").string();
  // Status 0 cases pair one run in two formats and expect every element equal, matched by set,
  // operator and element rather than by file layout. The legacy cases show the tolerance rules:
  // `--digits 1` tolerates the two SX values within the last digit but not the one beyond it, so
  // the status stays 1, while `--rel 1e-9` covers all three Y0 differences. Status 2 cases name
  // each refused operand and why, exactly as diff prints it. Some are inputs that differ in basis
  // or convention, some are malformed files, and some are inputs diff does not read.
  const std::vector<Case> cases = {
      {"one run as CSV and HDF5",
       {"0p --ops Y0,SX,R -o a.csv", "0p --ops Y0,SX,R --format hdf5 -o b.h5"},
       nothing,
       "a.csv b.h5",
       0,
       {"a.csv " + same_r},
       ""},
      {"one run as a Matrix Market directory and CSV",
       {"0p --ops Y0,SX,R --format mtx -o a", "0p --ops Y0,SX,R -o b.csv"},
       nothing,
       "a b.csv",
       0,
       {"a " + same_r},
       ""},
      {"standard operators as Matrix Market and HDF5: matched by component",
       {"1s0d --ops r^2Y_2,J --format mtx -o a", "1s0d --ops r^2Y_2,J --format hdf5 -o b.h5"},
       nothing,
       "a b.h5",
       0,
       {"a r^2Y_2_mu-1: 22 compared, 22 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 only "
        "in A, 0 only in B",
        "a J_mu0: 12 compared, 12 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 only in A, 0 "
        "only in B"},
       ""},
      {"a deck pair: two bases of each set in the CSV, one in HDF5",
       {"--deck " + sd + " -o a.csv", "--deck " + sd + " --format hdf5 -o b.h5"},
       nothing,
       "a.csv b.h5",
       0,
       {"a.csv R: 42 compared, 42 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 only in A, "
        "0 only in B"},
       ""},
      {"legacy against exact values",
       {"0p --values legacy --ops Y0,SX,R -o legacy.csv", "0p --ops Y0,SX,R -o exact.csv"},
       nothing,
       "legacy.csv exact.csv",
       1,
       {"legacy.csv: set 1 Y0 (3,2): 0.44603102929302524 vs 0.4460310290381928",
        "legacy.csv: set 1 SX (3,3): -0.1666666666666667 vs -0.16666666666666666",
        "legacy.csv Y0: 3 compared, 0 equal, 0 same value in other bytes, 0 within the last digit, 3 more, 0 only in "
        "A, 0 only in B",
        "legacy.csv SX: 5 compared, 2 equal, 0 same value in other bytes, 2 within the last digit, 1 more, 0 only in "
        "A, 0 only in B",
        "legacy.csv " + same_r},
       ""},
      {"legacy against exact values, one unit in the last place tolerated",
       {"0p --values legacy --ops Y0,SX,R -o legacy.csv", "0p --ops Y0,SX,R --format hdf5 -o exact.h5"},
       nothing,
       "legacy.csv exact.h5 --digits 1",
       1,
       {"legacy.csv: set 1 SX (3,3): -0.1666666666666667 vs -0.16666666666666666",
        "legacy.csv SX: 5 compared, 2 equal, 0 same value in other bytes, 2 within the last digit, 1 more, 0 only in "
        "A, 0 only in B, 2 tolerated"},
       ""},
      {"legacy against exact values within a relative 1e-9",
       {"0p --values legacy --ops Y0,SX,R -o legacy.csv", "0p --ops Y0,SX,R -o exact.csv"},
       nothing,
       "legacy.csv exact.csv --rel 1e-9",
       0,
       {"legacy.csv Y0: 3 compared, 0 equal, 0 same value in other bytes, 0 within the last digit, 3 more, 0 only in "
        "A, 0 only in B, 3 tolerated"},
       ""},
      {"elements left out on one side",
       {"0p --ops Y0,R --threshold 0.4 -o a.csv", "0p --ops Y0,R -o b.csv"},
       nothing,
       "a.csv b.csv",
       1,
       {"a.csv: set 1 Y0 (1,1): -0.31539156525252 only in B",
        "a.csv Y0: 1 compared, 1 equal, 0 same value in other bytes, 0 within the last digit, 0 more, 0 only in A, 2 "
        "only in B"},
       ""},
      {"a difference in a fifth set",
       {"0s 0s 0s 0s 0p --ops Y0 -o a.csv", "0s 0s 0s 0s 0p --ops Y0 -o b.csv"},
       [](const fs::path& dir) { edit(dir / "b.csv", "5,Y0,3,2,0.4460310290381928", "5,Y0,3,2,0.5"); },
       "a.csv b.csv",
       1,
       {"a.csv: set 5 Y0 (3,2): 0.4460310290381928 vs 0.5",
        "a.csv Y0: 3 compared, 2 equal, 0 same value in other bytes, 0 within the last digit, 1 more, 0 only in A, "
        "0 only in B"},
       ""},
      {"other orbit counts",
       {"0p -o a.csv", "0s0p -o b.csv"},
       nothing,
       "a.csv b.csv",
       2,
       {},
       "spme: diff: a.csv and b.csv hold the elements of other bases: set 1 has 3 orbits in A and 4 in B\n"},
      {"other orbits",
       {"0d5/2 --ops Y0 -o a.csv", "0f5/2 --ops Y0 --format hdf5 -o b.h5"},
       nothing,
       "a.csv b.h5",
       2,
       {},
       "spme: diff: a.csv and b.h5 hold the elements of other bases: set 1 orbit 1 is 0d5/2 m=5/2 in A and 0f5/2 "
       "m=5/2 in B\n"},
      {"a set only one side has",
       {"0p -o a.csv", "0p 0s -o b.csv"},
       nothing,
       "a.csv b.csv",
       2,
       {},
       "spme: diff: a.csv and b.csv hold the elements of other bases: set 2 has 0 orbits in A and 1 in B\n"},
      {"other conventions",
       {"0p0d --ops r^2Y_2 --scheme j -o a.csv", "0p0d --ops r^2Y_2 --scheme j --convention clebsch -o b.csv"},
       nothing,
       "a.csv b.csv",
       2,
       {},
       "spme: diff: a.csv and b.csv hold the elements of other bases: the convention is edmonds in A and clebsch in "
       "B\n"},
      {"other schemes",
       {"0p --ops r^2Y_2 -o a.csv", "0p --ops Y0 -o b.csv"},
       nothing,
       "a.csv b.csv",
       2,
       {},
       "spme: diff: a.csv and b.csv hold the elements of other bases: the scheme is m in A and half in B\n"},
      {"a missing basis companion",
       {"0p -o a.csv", "0p -o b.csv"},
       [](const fs::path& dir) { fs::remove(dir / "b.basis.csv"); },
       "a.csv b.csv",
       2,
       {},
       "spme: b.basis.csv: cannot open for reading: No such file or directory (the basis companion of b.csv)\n"},
      {"a missing operand",
       {"0p -o a.csv"},
       nothing,
       "a.csv b.h5",
       2,
       {},
       "spme: b.h5: cannot open for reading: No such file or directory\n"},
      {"a value that is no number",
       {"0p --ops Y0 -o a.csv", "0p --ops Y0 -o b.csv"},
       [](const fs::path& dir) { edit(dir / "b.csv", "0.4460310290381928", "0.44603x"); },
       "a.csv b.csv",
       2,
       {},
       "spme: b.csv:4: the value \"0.44603x\" is not a number\n"},
      {"a value with an escape sequence, shown escaped",
       {"0p --ops Y0 -o a.csv", "0p --ops Y0 -o b.csv"},
       [](const fs::path& dir) { edit(dir / "b.csv", "0.4460310290381928", "\x1b[2J"); },
       "a.csv b.csv",
       2,
       {},
       "spme: b.csv:4: the value \"\\x1b[2J\" is not a number\n"},
      {"an operator label with control characters",
       {"0p --ops Y0 -o a.csv", "0p --ops Y0 -o b.csv"},
       [](const fs::path& dir) { edit(dir / "b.csv", "1,Y0,3,2,", "1,Y0\x1b[2J,3,2,"); },
       "a.csv b.csv",
       2,
       {},
       "spme: b.csv:4: the operator \"Y0\\x1b[2J\" holds control characters\n"},
      {"an element outside the basis",
       {"0p --ops Y0 -o a.csv", "0p --ops Y0 --format mtx -o b"},
       [](const fs::path& dir) { edit(dir / "b" / "set1_Y0.mtx", "\n3 2 ", "\n4 2 "); },
       "a.csv b",
       2,
       {},
       "spme: b/set1_Y0.mtx:10: set 1 Y0: element (4,2) outside the 3 orbits of the set\n"},
      {"an element given twice",
       {"0p --ops Y0 -o a.csv", "0p --ops Y0 -o b.csv"},
       [](const fs::path& dir) { edit(dir / "b.csv", "1,Y0,2,2,", "1,Y0,1,1,"); },
       "a.csv b.csv",
       2,
       {},
       "spme: b.csv: set 1 Y0: element (1,1) given twice\n"},
      {"a named pipe as an operand, which diff would read more than once",
       {"0p -o a.csv"},
       [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "p").c_str(), 0600), 0); },
       "p a.csv",
       2,
       {},
       "spme: diff: p: a pipe or a device, which diff reads more than once: compare files\n"},
      {"a JSON output",
       {"0p -o a.csv", "0p --format json -o b.json"},
       nothing,
       "a.csv b.json",
       2,
       {},
       "spme: diff: b.json: a JSON output of compute, which diff does not read: compare the csv, mtx or hdf5 "
       "outputs\n"},
      {"an output of compute against a listing",
       {"0p -o a.csv"},
       [](const fs::path& dir) { fs::copy_file(reference_runs / "eight_orbits" / "povel1.dat", dir / "povel1.dat"); },
       "a.csv povel1.dat",
       2,
       {},
       "spme: diff: a.csv is an output of compute, povel1.dat a listing file: diff compares two outputs of compute, "
       "two runs or two listing files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case needs HDF5 whenever an operand of diff ends in .h5, whether or not that file exists.
    // Only the diff arguments are checked, not the compute commands.
    const bool hdf5 = std::string(c.arguments).find(".h5") != std::string::npos;
    if (hdf5 && !hdf5_available()) continue;  // refused, as tested below
    // Inside the loop, so no case sees the files of another.
    ScratchDir dir;
    for (const std::string& compute : c.computes) ASSERT_EQ(run_in_dir(dir.path(), "compute " + compute).status, 0);
    // A failing ASSERT inside `prepare`, such as the mkfifo case, ends only that lambda. The diff
    // below still runs and then fails on its own checks.
    c.prepare(dir.path());
    const auto result = run_in_dir(dir.path(), std::string("diff ") + c.arguments);
    EXPECT_EQ(result.status, c.status);
    // Exact match, so even cases that succeed must write nothing to stderr.
    EXPECT_EQ(result.err, c.err);
    for (const std::string& line : c.out_lines)
      EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\nin\n" << result.out;
    // A refused comparison must not leave a partial report on stdout.
    if (c.status == 2) EXPECT_EQ(result.out, "");
  }
}

// An HDF5 file whose text attributes hold several strings, where one is
// read: refused in one line (the strings once overran the one pointer they
// were read into).
TEST(DiffOutputs, AnHdf5TextAttributeOfManyStringsIsRefused) {
  // Both operands are written by this build's compute, so the test cannot run without HDF5.
  if (!hdf5_available()) GTEST_SKIP() << "this build has no HDF5";
  ScratchDir dir;
  // The CSV is the other operand, so that diff has something valid to compare the altered HDF5
  // file against.
  for (const char* run : {"compute 0p --ops Y0 -o a.csv", "compute 0p --ops Y0 --format hdf5 -o b.h5"})
    ASSERT_EQ(run_in_dir(dir.path(), run).status, 0) << run;
  // The script swaps the single-string `label` attribute of `set1/Y0` for one holding 64 strings.
  // Exit status 77 signals that h5py is missing, as distinct from a failure of the edit itself.
  write_file(dir / "many.py", R"(import sys
try:
    import h5py
except ImportError:
    sys.exit(77)
with h5py.File('b.h5', 'r+') as f:
    g = f['set1/Y0']
    del g.attrs['label']
    g.attrs.create('label', ['Y0'] * 64, dtype=h5py.string_dtype())
)");
  // The third argument makes run_in_dir run many.py under that interpreter instead of spme.
  const auto made = run_in_dir(dir.path(), "many.py", "/usr/bin/python3");
  // When SPME_REQUIRE_ALL is set, a missing h5py is not skipped. Status 77 then fails the ASSERT
  // below.
  if (made.status == 77 && std::getenv("SPME_REQUIRE_ALL") == nullptr) GTEST_SKIP() << "no h5py";
  ASSERT_EQ(made.status, 0) << made.err;
  // The operands are well formed apart from the edited attribute, so the refusal must come from
  // that attribute alone.
  const auto result = run_in_dir(dir.path(), "diff a.csv b.h5");
  EXPECT_EQ(result.status, 2);
  // The message names the attribute and the group path with a leading slash, not the path as the
  // script wrote it.
  EXPECT_EQ(result.err, "spme: b.h5: no string attribute label on /set1/Y0\n");
  EXPECT_EQ(result.out, "");
}

// The reverse of the other HDF5 tests: only a build without HDF5 shows this refusal.
TEST(DiffOutputs, AnHdf5FileInABuildWithoutHdf5IsOneLine) {
  if (hdf5_available()) GTEST_SKIP() << "this build has HDF5";
  ScratchDir dir;
  ASSERT_EQ(run_in_dir(dir.path(), "compute 0p -o a.csv").status, 0);
  // The file has only a leading signature and zero bytes. Without the library, spme must recognise
  // it by those leading bytes alone, since there is nothing else to read.
  write_file(dir / "b.h5", std::string("\x89HDF\r\n\x1a\n", 8) + std::string(64, '\0'));
  const auto result = run_in_dir(dir.path(), "diff a.csv b.h5");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // The message says why the file cannot be read and how to get a build that can read it.
  EXPECT_EQ(result.err,
            "spme: b.h5: an HDF5 file, which this build of spme cannot read (build it with the HDF5 library, Debian's "
            "libhdf5-dev)\n");
}

}  // namespace
}  // namespace spme::testing
