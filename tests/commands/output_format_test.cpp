// The format of compute's output follows the name of --output when --format
// is not given (out.json is JSON, out.h5 is HDF5, out/ a directory of Matrix
// Market files), and a name that contradicts --format is refused before any
// work: no file named for one format ever holds another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/python_reader.hpp"
#include "output/hdf5_file.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// What a file's first bytes say it is.
std::string kind_of(const fs::path& path) {
  // A directory counts as Matrix Market output as soon as one entry in it ends in .mtx. A
  // directory with no such entry reads as "empty directory", so a run that created the directory
  // but wrote no matrix fails the kind check.
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path))
      if (entry.path().extension() == ".mtx") return "mtx";
    return "empty directory";
  }
  const std::string text = read_file(path);
  // Only the leading bytes are tested: the HDF5 signature, a JSON object's opening brace, or the
  // CSV header line.
  if (text.starts_with("\x89HDF\r\n\x1a\n")) return "hdf5";
  if (text.starts_with("{")) return "json";
  if (text.starts_with("set,operator,row,column,value\n")) return "csv";
  // Anything unrecognised reports its first 20 bytes, so a failing expectation shows what the file
  // began with.
  return "unknown: " + text.substr(0, 20);
}

// One row of the format-from-name table: the arguments given after "compute 0p", the path that
// must then exist, and the kind that kind_of must report for it.
struct Named {
  const char* name;
  const char* arguments;  // after compute 0p
  const char* target;
  const char* kind;
  bool companion;  // the CSV basis companion beside it
};
// Parameterised failures are reported by the command line rather than by the raw bytes of the
// struct.
void PrintTo(const Named& c, std::ostream* out) { *out << c.arguments; }

class FormatFromName : public ::testing::TestWithParam<Named> {};

TEST_P(FormatFromName, WritesWhatTheNameSays) {
  const Named& c = GetParam();
  // HDF5 cases are skipped when spme::hdf5_available() is false. Every other kind runs in every
  // build.
  if (std::string(c.kind) == "hdf5" && !spme::hdf5_available()) GTEST_SKIP() << "a build without HDF5";
  ScratchDir dir;
  const auto result = run_in_dir(dir.path(), std::string("compute 0p ") + c.arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  // Everything goes to the named target, so standard output must stay empty.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(kind_of(dir / c.target), c.kind);
  // The companion may be named after the target without its extension (x.basis.csv for x.csv) or
  // after the whole target. A trailing slash is dropped first, so "out/" becomes "out". For
  // "x.dat", both x.basis.csv and x.dat.basis.csv are checked, and finding either one counts as
  // present.
  std::string target = c.target;
  if (target.ends_with('/')) target.pop_back();
  const fs::path stem = fs::path(target).replace_extension();
  EXPECT_EQ(fs::exists(dir / (stem.string() + ".basis.csv")) || fs::exists(dir / (target + ".basis.csv")), c.companion);
}

// The cases cover extensions matched without regard to case (X.JSON), unknown or missing
// extensions falling back to CSV, and --format deciding only where the name itself names no
// format.
INSTANTIATE_TEST_SUITE_P(Names, FormatFromName,
                         ::testing::Values(Named{"h5", "-o x.h5", "x.h5", "hdf5", false},
                                           Named{"hdf5", "--output x.hdf5", "x.hdf5", "hdf5", false},
                                           Named{"json", "-o x.json", "x.json", "json", false},
                                           Named{"json_upper_case", "-o X.JSON", "X.JSON", "json", false},
                                           Named{"csv", "-o x.csv", "x.csv", "csv", true},
                                           Named{"unknown_extension_stays_csv", "-o x.dat", "x.dat", "csv", true},
                                           Named{"no_extension_stays_csv", "-o x", "x", "csv", true},
                                           Named{"trailing_slash_is_mtx", "-o out/", "out", "mtx", false},
                                           Named{"format_agrees", "--format json -o x.json", "x.json", "json", false},
                                           Named{"format_on_an_unknown_extension", "--format json -o x.txt", "x.txt",
                                                 "json", false}),
                         [](const auto& info) { return info.param.name; });

struct Contradiction {
  const char* name;
  const char* arguments;
  const char* target;
  // The text that must follow "spme: compute: " on the first line of the error stream.
  const char* problem;
};
void PrintTo(const Contradiction& c, std::ostream* out) { *out << c.arguments; }

class FormatContradictsName : public ::testing::TestWithParam<Contradiction> {};

TEST_P(FormatContradictsName, IsAUsageErrorBeforeAnyWork) {
  const Contradiction& c = GetParam();
  ScratchDir dir;
  const auto result = run_in_dir(dir.path(), std::string("compute 0p ") + c.arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // Only the first line is compared, because the usage text follows it.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), std::string("spme: compute: ") + c.problem);
  EXPECT_NE(result.err.find("\nusage: spme compute"), std::string::npos) << result.err;
  // Because the target does not exist afterwards, the refusal came before anything was written.
  EXPECT_FALSE(fs::exists(dir / c.target));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FormatContradictsName,
    ::testing::Values(Contradiction{"csv_into_json", "--format csv -o x.json", "x.json",
                                    "--output x.json names json output and --format says csv: rename the output or "
                                    "drop --format"},
                      Contradiction{"json_into_h5", "-o x.h5 --format json", "x.h5",
                                    "--output x.h5 names hdf5 output and --format says json: rename the output or "
                                    "drop --format"},
                      Contradiction{"mtx_into_csv", "--format mtx -o x.csv", "x.csv",
                                    "--output x.csv names csv output and --format says mtx: rename the output or "
                                    "drop --format"},
                      Contradiction{"json_into_directory", "--format json -o out/", "out",
                                    "--output out/ names mtx output and --format says json: rename the output or "
                                    "drop --format"}),
    [](const auto& info) { return info.param.name; });

// Readers this project did not write take each file for what its name says.
TEST(FormatFromName, PythonReadsEachFileAsItsNameSays) {
  // This test skips, or fails when SPME_REQUIRE_ALL=1, if python3, h5py or scipy.io is missing.
  REQUIRE_PYTHON_MODULES("h5py, scipy.io");
  if (!spme::hdf5_available()) GTEST_SKIP() << "a build without HDF5";
  ScratchDir dir;
  // The same selection is written once per format in one directory, so the script can compare the
  // formats against one another.
  for (const char* target : {"x.h5", "x.json", "x.csv", "out/"}) {
    const auto result = run_in_dir(dir.path(), std::string("compute 'N<=1' -o ") + target);
    ASSERT_EQ(result.status, 0) << target << ": " << result.err;
  }
  // The JSON's element count must equal the CSV's rows minus its header, the HDF5 file must have
  // at least one top-level key, and every .mtx file must load with at least one row.
  const auto checked = run_python(dir.path(), R"(import csv, json, os, h5py, scipy.io
rows = list(csv.reader(open('x.csv', newline='')))
doc = json.load(open('x.json'))
elements = sum(len(op['elements']) for p in doc['passes'] for s in p['sets'] for op in s['operators'])
assert elements == len(rows) - 1, (elements, len(rows))
with h5py.File('x.h5', 'r') as f:
    assert len(f.keys()) > 0
mtx = [n for n in os.listdir('out') if n.endswith('.mtx')]
assert mtx and all(scipy.io.mmread(os.path.join('out', n)).shape[0] > 0 for n in mtx), mtx
print('ok')
)");
  EXPECT_EQ(checked.status, 0) << checked.err;
  // "ok" is printed only after every assert in the script has passed.
  EXPECT_EQ(checked.out, "ok\n");
}

}  // namespace
}  // namespace spme::testing
