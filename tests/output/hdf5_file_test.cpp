// The HDF5 output read back by h5py, bit for bit with its attributes, and a
// file that appears whole or not at all. A build without HDF5 says so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "core/orbit_label.hpp"
#include "core/version.hpp"
#include "output/basis_table.hpp"
#include "output/hdf5_cause.hpp"
#include "output/hdf5_file.hpp"
#include "output/sample_run.hpp"

namespace spme::testing {
namespace {

// Skips the test when the build has no HDF5, or fails it when everything_required() is true
// (SPME_REQUIRE_ALL=1). FAIL and GTEST_SKIP return from the enclosing function, so the macro must
// sit directly in a TEST body. The do/while(false) makes it one statement that takes a trailing
// semicolon.
#define SPME_REQUIRE_HDF5()                                                 \
  do {                                                                      \
    if (!spme::hdf5_available()) {                                          \
      if (everything_required()) FAIL() << "this build has no HDF5";        \
      GTEST_SKIP() << "this build has no HDF5 (libhdf5-dev was not found)"; \
    }                                                                       \
  } while (false)

// Attributes as the reader prints them, value then ":dtype": number(1LL) gives "1:int64", and
// number(1.0) gives "3ff0000000000000:float64". Doubles go through bits() so that the comparison
// is bit for bit.
std::string number(long long value) { return std::to_string(value) + ":int64"; }
std::string number(double value) { return bits(value) + ":float64"; }

// Renders take(item, index) for each item as "[a, b, c]", or "[]" when empty. take must return
// something std::to_string accepts; for three orbits, the index column below gives "[1, 2, 3]".
template <typename T, typename Take>
std::string column(const std::vector<T>& items, Take take) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + std::to_string(take(items[i], i));
  return text + "]";
}

// What read_hdf5.py should print for `run`.
std::string expected_reading(const spme::ComputedRun& run) {
  // The root attributes appear in name order, index_base through values, so the expected text
  // lists them that way too.
  std::string text = "root index_base=" + number(1LL) + " oscillator_length=" + number(1.0) +
                     " spme_version=" + std::string(spme::spme_version) +
                     " triangle=lower: row >= column; the upper triangle is not stored values=legacy\n";
  // A std::map keyed by the group name puts the sets in string order, so "set10" would come before
  // "set2".
  std::map<std::string, const spme::ComputedSet*> sets;
  for (const auto& set : run.sets) sets["set" + std::to_string(set.set)] = &set;
  for (const auto& [name, set] : sets) {
    text += name + " orbits=" + number(static_cast<long long>(set->orbits.size())) +
            " radial_phase=" + number(set->radial_phase ? 1LL : 0LL) +
            " set=" + number(static_cast<long long>(set->set)) + " source=" + set->source +
            " sx_only=" + number(set->sx_only ? 1LL : 0LL) + "\n";
    const auto& o = set->orbits;
    // Indices are 1-based (i + 1), in keeping with the index_base=1 attribute on the root.
    text += "basis index int32 " + column(o, [](const spme::Orbit&, std::size_t i) { return i + 1; }) + "\n";
    text += "basis n int32 " + column(o, [](const spme::Orbit& x, std::size_t) { return x.n; }) + "\n";
    text += "basis l int32 " + column(o, [](const spme::Orbit& x, std::size_t) { return x.l; }) + "\n";
    text += "basis jh int32 " + column(o, [](const spme::Orbit& x, std::size_t) { return x.jh; }) + "\n";
    text += "basis mh int32 " + column(o, [](const spme::Orbit& x, std::size_t) { return x.mh; }) + "\n";
    text += "basis label ";
    // Labels are joined with "|" and projections with spaces, each projection as its 64 bits.
    for (std::size_t i = 0; i < o.size(); ++i) text += (i ? "|" : "") + spme::orbit_label(o[i]);
    text += "\nbasis projection ";
    for (std::size_t i = 0; i < o.size(); ++i) text += (i ? " " : "") + bits(spme::signed_projection(o[i]));
    text += "\n";
    // Operators are visited in label order. A repeated label would keep only the last operator
    // with that label.
    std::map<std::string, const spme::ComputedOperator*> operators;
    for (const auto& op : set->operators) operators[op.label] = &op;
    const std::string size = std::to_string(o.size());
    for (const auto& [label, op] : operators) {
      const std::string count = std::to_string(op->elements.size());
      // The shape is square, [orbits, orbits], even for an operator with no entries.
      text += "operator " + label + " entries=" + number(static_cast<long long>(op->elements.size())) +
              " label=" + label + " shape=[" + size + "," + size + "]:int64 threshold=" + number(op->threshold) + "\n";
      // Row, column and value are three parallel datasets of the same length, one per stored
      // entry.
      text += "dtypes int32 int32 float64 shapes (" + count + ",) (" + count + ",) (" + count + ",)\n";
      for (const auto& e : op->elements)
        text += std::to_string(e.row) + " " + std::to_string(e.column) + " " + bits(e.value) + "\n";
    }
  }
  return text;
}

// Beyond the bit-for-bit reading, only out.h5 may remain in the directory: no working file is left
// beside it.
TEST(Hdf5File, ReadsBackBitForBitWithH5py) {
  SPME_REQUIRE_HDF5();
  SPME_REQUIRE_PYTHON("h5py");
  ScratchDir dir;
  const auto run = sample_run();
  spme::write_hdf5(run, dir / "out.h5", Existing::refuse);
  const auto reading = run_reader("read_hdf5.py", dir / "out.h5");
  ASSERT_EQ(reading.status, 0) << reading.err;
  EXPECT_EQ(reading.out, expected_reading(run));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.h5"});
  // The version attribute is the bare number, as in "1.0.0".
  EXPECT_FALSE(std::string(spme::spme_version).empty());
  // Only digits and dots are allowed in spme_version.
  EXPECT_EQ(std::string(spme::spme_version).find_first_not_of("0123456789."), std::string::npos)
      << std::string(spme::spme_version);
}

TEST(Hdf5File, IsAnHdf5FileForH5dumpToo) {
  SPME_REQUIRE_HDF5();
  // std::system returns nonzero when h5dump cannot be run, and the test then skips or fails in the
  // same way as SPME_REQUIRE_HDF5.
  if (std::system("h5dump --version >/dev/null 2>&1") != 0) {
    if (everything_required()) FAIL() << "no h5dump (Debian: hdf5-tools)";
    GTEST_SKIP() << "no h5dump (Debian: hdf5-tools)";
  }
  ScratchDir dir;
  spme::write_hdf5(sample_run(), dir / "out.h5", Existing::refuse);
  const auto dump = run_in_dir(dir.path(), "-A 1 out.h5", "h5dump");
  ASSERT_EQ(dump.status, 0) << dump.err;
  // "SIMPLE { ( 0 ) / ( 0 ) }" is the dataspace of a zero-length dataset, which sample_run's empty
  // Y1 yields.
  for (const char* part : {"GROUP \"set1\"", "GROUP \"Y1\"", "SIMPLE { ( 0 ) / ( 0 ) }", "DATASET \"value\"",
                           "H5T_IEEE_F64LE", "ATTRIBUTE \"threshold\""})
    EXPECT_NE(dump.out.find(part), std::string::npos) << part;
}

TEST(Hdf5File, RefusesAnExistingTargetAndADirectory) {
  SPME_REQUIRE_HDF5();
  ScratchDir dir;
  write_file(dir / "out.h5", "mine\n");
  fs::create_directory(dir / "folder");
  // Existing::refuse fails for any existing name, file or directory. Existing::replace still fails
  // on a directory, but with a different message.
  const struct Case {
    const char* name;
    Existing existing;
    const char* problem;
  } cases[] = {{"out.h5", Existing::refuse, "exists; not overwritten"},
               {"folder", Existing::refuse, "exists; not overwritten"},
               {"folder", Existing::replace, "is a directory"}};
  for (const Case& c : cases)
    EXPECT_FILE_ERROR(spme::write_hdf5(sample_run(), dir / c.name, c.existing), (dir / c.name).string(), c.problem)
        << c.name << " was overwritten";
  // The refused attempts left the user's file and the directory exactly as they were.
  EXPECT_EQ(read_file(dir / "out.h5"), "mine\n");
  EXPECT_TRUE(names_in(dir / "folder").empty());
  // Existing::replace over a plain file succeeds and leaves no other entry beside it.
  spme::write_hdf5(sample_run(), dir / "out.h5", Existing::replace);
  EXPECT_NE(read_file(dir / "out.h5"), "mine\n");
  auto names = names_in(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "out.h5"}));
}

TEST(Hdf5File, LeavesNothingBehindWhenItFails) {
  SPME_REQUIRE_HDF5();
  ScratchDir dir;
  EXPECT_THROW(spme::write_hdf5(sample_run(), dir / "missing" / "deeper" / "out.h5", Existing::refuse), FileError);
  // Half-way, inside the HDF5 library: a group name it refuses.
  auto run = sample_run();
  // HDF5 reads '/' in a group name as a path separator, so this run fails part-way through
  // writing. The directory must still end up empty.
  run.sets.back().operators.back().label = "S/X";
  EXPECT_FILE_ERROR(spme::write_hdf5(run, dir / "out.h5", Existing::refuse), (dir / "out.h5").string(),
                    starting_with("HDF5 cannot create the group S/X"));
  EXPECT_TRUE(names_in(dir.path()).empty());

  // Permissions do not bind the superuser, so root gets a path under /proc, where no file can be
  // created either way. The message shows the writer first creates a file beside the target.
  const bool superuser = ::geteuid() == 0;
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path target = superuser ? fs::path("/proc/spme-output.h5") : dir / "locked" / "out.h5";
  EXPECT_FILE_ERROR(spme::write_hdf5(sample_run(), target, Existing::refuse), target.string(),
                    containing("cannot create a file beside it"));
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_TRUE(names_in(dir / "locked").empty());

  // A full disk under the finished file: one line, and the device stays one.
  EXPECT_FILE_ERROR(spme::write_hdf5(sample_run(), "/dev/full", Existing::replace), "/dev/full",
                    "cannot write: No space left on device");
  // After replace fails on /dev/full, it must still be the device, not a regular file put in its
  // place.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// HDF5's descriptions as one line: the system's reason of a failed write,
// wherever its description breaks lines (HDF5 1.10 ends its time stamp
// with one), else the first line.
TEST(Hdf5File, ItsFailuresAreOneLine) {
  // Each case pairs a description with its expected line. The text inside "error message = '...'"
  // becomes "cannot write: ..." even across a line break or without a closing quote. With no such
  // part, the first line is kept; empty input gives empty output.
  const std::pair<std::string, std::string> cases[] = {
      {"file write failed: time = Sun Dec 13 11:56:53 2026\n, filename = '/mnt/y/.x.h5.Ab12Cd', file "
       "descriptor = 3, errno = 28, error message = 'No space left on device', buf = 0x55d0, total write size = "
       "512, bytes this sub-write = 512, bytes actually written = 18446744073709551615, offset = 0",
       "cannot write: No space left on device"},
      {"file write failed: errno = 27, error message = 'File too large', buf = 0x1", "cannot write: File too large"},
      {"unable to open file: name = 'x.h5'\nmore", "unable to open file: name = 'x.h5'"},
      {"error message = 'cut short", "cannot write: cut short"},
      {"", ""},
  };
  for (const auto& [description, line] : cases) EXPECT_EQ(hdf5_cause_line(description), line) << description;
}

// This test runs only in a build without HDF5: the error must name libhdf5-dev, and nothing may be
// created.
TEST(Hdf5File, ABuildWithoutTheLibrarySaysSo) {
  if (spme::hdf5_available()) GTEST_SKIP() << "this build has HDF5";
  ScratchDir dir;
  EXPECT_FILE_ERROR(spme::write_hdf5(sample_run(), dir / "out.h5", Existing::refuse), anything(),
                    containing("libhdf5-dev"));
  EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
}  // namespace spme::testing
