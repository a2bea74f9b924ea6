// spme compute as a user runs it: the elements of the decks are those the
// batch run lists, the outputs read back with Python's own csv and json
// modules, and bad input ends with one diagnostic and nothing half-written.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "output/hdf5_file.hpp"
#include "records/fields.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

struct CsvLine {
  std::string set, op;
  int row = 0, column = 0;
  double value = 0.0;
};

double number(const std::string& text) {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc{} && end == text.data() + text.size()) << "not a number: " << text;
  return value;
}

std::vector<CsvLine> parse_csv(const std::string& csv) {
  std::vector<CsvLine> lines;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  // compute's header, or show's with the orbit labels after it.
  const bool labelled = line == "set,operator,row,column,value,row_label,column_label";
  if (!labelled) EXPECT_EQ(line, "set,operator,row,column,value");
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    if (f.size() != (labelled ? 7u : 5u)) {
      ADD_FAILURE() << "not " << (labelled ? 7 : 5) << " fields: " << line;
      continue;
    }
    lines.push_back({f[0], f[1], std::stoi(f[2]), std::stoi(f[3]), number(f[4])});
  }
  return lines;
}

// The value as the listing renders it: E13.6 in pass one, D13.6 for R.
std::string six_digits(double value, const std::string& op) {
  std::string text;
  spme::render_exponent(text, value, 13, 6, op == "R" ? 'D' : 'E');
  return text;
}

class SameAsTheListings : public ::testing::TestWithParam<fs::path> {};

// compute --deck --values legacy holds the elements the batch run lists, in
// the same order, each at six digits the listed value.
TEST_P(SameAsTheListings, ComputeOnTheDeckGivesTheListedElements) {
  ScratchDir dir;
  copy_decks(GetParam(), dir.path());
  ASSERT_EQ(run_in_dir(dir.path()).status, 0);
  const auto shown = run_in_dir(dir.path(), "show --format csv");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const auto computed = run_in_dir(dir.path(), "compute --deck . --values legacy");
  ASSERT_EQ(computed.status, 0) << computed.err;

  const std::vector<CsvLine> listed = parse_csv(shown.out);
  const std::vector<CsvLine> elements = parse_csv(computed.out);
  ASSERT_EQ(listed.size(), elements.size());
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const CsvLine& a = listed[k];
    const CsvLine& b = elements[k];
    ASSERT_TRUE(a.set == b.set && a.op == b.op && a.row == b.row && a.column == b.column)
        << "line " << k + 2 << ": listed " << a.set << ' ' << a.op << " (" << a.row << ',' << a.column << "), computed "
        << b.set << ' ' << b.op << " (" << b.row << ',' << b.column << ')';
    EXPECT_EQ(six_digits(a.value, a.op), six_digits(b.value, b.op)) << "line " << k + 2;
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, SameAsTheListings, ::testing::ValuesIn(deck_folders({reference_runs})),
                         [](const auto& info) { return info.param.filename().string(); });

// Whether /usr/bin/python3 runs; a test that needs it skips without it,
// unless SPME_REQUIRE_ALL=1.
bool python_missing() { return !fs::exists("/usr/bin/python3"); }
#define REQUIRE_PYTHON()                                                          \
  do {                                                                            \
    if (python_missing()) {                                                       \
      const char* all = std::getenv("SPME_REQUIRE_ALL");                          \
      if (all && std::string(all) == "1") FAIL() << "/usr/bin/python3 is needed"; \
      GTEST_SKIP() << "no /usr/bin/python3";                                      \
    }                                                                             \
  } while (false)

// Python's csv and json modules read the outputs: the same elements in
// both, the basis beside the CSV, the values exactly the shortest decimals.
TEST(ComputeOutput, PythonReadsTheCsvTheBasisAndTheJson) {
  REQUIRE_PYTHON();
  ScratchDir dir;
  copy_decks(reference_runs / "nonphysical_1", dir.path());
  // Non-physical orbits (their NaN elements) have legacy values only.
  ASSERT_EQ(run_in_dir(dir.path(), "compute --deck . --values legacy --output out.csv").status, 0);
  ASSERT_EQ(run_in_dir(dir.path(), "compute --deck . --values legacy --format json --output out.json").status, 0);
  write_file(dir / "check.py", R"(import csv, json, math
rows = list(csv.reader(open('out.csv', newline='')))
assert rows[0] == ['set', 'operator', 'row', 'column', 'value'], rows[0]
basis = list(csv.DictReader(open('out.basis.csv', newline='')))
doc = json.load(open('out.json'))
assert doc['values'] == 'legacy'
assert [p['deck'] for p in doc['passes']] == ['tamu.dat', 'tamur.dat']
def value(v):
    return float(v) if not isinstance(v, str) else float(v.replace('Infinity', 'inf'))
def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b
elements = []
orbits = 0
for p in doc['passes']:
    for s in p['sets']:
        mine = [b for b in basis if b['source'] == s['source'] and int(b['set']) == s['set']]
        assert len(mine) == len(s['orbits']), (s['set'], s['source'])
        for k, (b, o) in enumerate(zip(mine, s['orbits'])):
            assert int(b['index']) == k + 1
            assert [int(b[x]) for x in ('n', 'l', 'jh', 'mh')] == [o[x] for x in ('n', 'l', 'jh', 'mh')]
            assert b['label'] == o['label'] and float(b['projection']) == o['projection']
            assert abs(o['projection']) == abs(o['mh'] - 0.5)
        orbits += len(s['orbits'])
        for op in s['operators']:
            for r, c, v in op['elements']:
                assert r >= c >= 1
                elements.append((str(s['set']), op['label'], r, c, value(v)))
assert len(elements) == len(rows) - 1, (len(elements), len(rows))
assert orbits == len(basis)
nan = 0
for e, row in zip(elements, rows[1:]):
    got = (row[0], row[1], int(row[2]), int(row[3]), value(row[4]))
    assert e[:4] == got[:4] and same(e[4], got[4]), (e, got)
    nan += math.isnan(got[4])
assert nan > 0
print(len(elements))
)");
  const auto checked = run_in_dir(dir.path(), "check.py", "/usr/bin/python3");
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_GT(std::atoi(checked.out.c_str()), 100);
}

TEST(ComputeOutput, ThreadCountsWriteTheSameBytes) {
  // N <= 17: 1,140 orbits and some 200,000 elements (legacy values; the
  // exact ones leave out those between opposite parities), enough for the
  // pair loop and the CSV lines to use the threads.
  ScratchDir dir;
  for (const std::string values : {" --values legacy", " --values exact"}) {
    const auto one = run_in_dir(dir.path(), "compute 'N<=17' --threads 1" + values);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_GT(one.out.size(), 3000000u) << values;
    for (const char* threads : {"2", "3"}) {
      const auto more = run_in_dir(dir.path(), std::string("compute 'N<=17' --threads ") + threads + values);
      EXPECT_TRUE(more.out == one.out) << threads << " threads write other bytes" << values;
    }
    // Not a terminal: no progress line, nothing on the error stream.
    EXPECT_EQ(one.err, "");
  }
}

TEST(ComputeOutput, OperatorsThresholdAndFlags) {
  ScratchDir dir;
  copy_decks(reference_runs / "p_shell", dir.path());
  const auto r = run_in_dir(dir.path(), "compute --deck . --ops R,JX --threshold 0");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const CsvLine& line : parse_csv(r.out)) {
    EXPECT_TRUE(line.op == "R" || line.op == "JX") << line.op;
    EXPECT_NE(line.value, 0.0);
  }
  const auto all = parse_csv(run_in_dir(dir.path(), "compute --deck . --threshold 0").out);
  const auto default_threshold = parse_csv(run_in_dir(dir.path(), "compute --deck .").out);
  EXPECT_GE(all.size(), default_threshold.size());
  const auto none = run_in_dir(dir.path(), "compute --deck . --threshold 1e300");
  EXPECT_EQ(none.out, "set,operator,row,column,value\n");
}

struct BadInput {
  std::string name;
  std::string arguments;
  std::string diagnostic;  // the start of the one error line
  bool usage = false;      // followed by the usage line
};

void PrintTo(const BadInput& input, std::ostream* out) { *out << input.arguments; }

class ComputeRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(ComputeRefuses, WithOneDiagnosticAndNoOutput) {
  ScratchDir dir;
  copy_decks(reference_runs / "p_shell", dir.path());
  fs::create_directory(dir / "a_directory");
  fs::create_directories(dir / "far");
  // A physical orbit beyond the range of the legacy values: n = 51, l = 0.
  write_file(dir / "far" / "tamu.dat", " 2 0 0 0 0 0\n   1 0 1 1  51 0 1 1\n   1.00000   1.00000\n\n\n\n\n\n\n");
  write_file(dir / "far" / "tamur.dat", " 0 0 0 0 0\n");
  const auto result = run_in_dir(dir.path(), GetParam().arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind(GetParam().diagnostic, 0), 0u) << result.err;
  const std::size_t lines = static_cast<std::size_t>(std::count(result.err.begin(), result.err.end(), '\n'));
  if (GetParam().usage) {
    EXPECT_NE(result.err.find("usage: spme compute"), std::string::npos);
  } else {
    EXPECT_EQ(lines, 1u) << result.err;
  }
  // Nothing written or left half-written beside the decks.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "tamu.dat" || name == "tamur.dat" || name == "a_directory" || name == "far") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeRefuses,
    ::testing::Values(
        BadInput{"unknown_option", "compute --deck . --bogus", "spme: compute: unknown option --bogus", true},
        BadInput{"no_basis", "compute", "spme: compute: no basis", true},
        BadInput{"bad_operator", "compute --deck . --ops Y0,Q", "spme: compute: --ops: unknown operator \"Q\"", true},
        BadInput{"operator_twice", "compute --deck . --ops Y0,Y0", "spme: compute: --ops: Y0 named twice", true},
        BadInput{"negative_threshold", "compute --deck . --threshold -1", "spme: compute: --threshold", true},
        BadInput{"threshold_not_a_number", "compute --deck . --threshold 1e-3x", "spme: compute: --threshold", true},
        BadInput{"threads_zero", "compute --deck . --threads 0", "spme: compute: --threads", true},
        BadInput{"unknown_values", "compute --deck . --values exactly", "spme: compute: --values takes exact or legacy",
                 true},
        BadInput{"bad_format", "compute --deck . --format xml", "spme: compute: --format", true},
        BadInput{"deflate_without_hdf5", "compute --deck . --deflate 6", "spme: compute: --deflate compresses HDF5",
                 true},
        BadInput{"deflate_out_of_range", "compute --deck . --format hdf5 -o out.h5 --deflate 10",
                 "spme: compute: --deflate", true},
        BadInput{"mtx_to_stdout", "compute --deck . --format mtx", "spme: compute: --format mtx and hdf5 need --output",
                 true},
        BadInput{"deck_and_shells", "compute --deck . 0p", "spme: compute: --deck takes the sets", true},
        BadInput{"phase_with_deck", "compute --deck . --phase", "spme: compute: --phase and --spin-extent", true},
        BadInput{"missing_deck", "compute --deck nowhere", "spme: nowhere/tamu.dat: cannot open for reading"},
        BadInput{"output_is_a_directory", "compute --deck . --output a_directory", "spme: a_directory: is a directory"},
        BadInput{"output_two_folders_down", "compute --deck . --output missing/deeper/out.csv",
                 "spme: missing/deeper/out.csv: the directory missing does not exist"},
        BadInput{"beyond_the_limits", "compute --deck far --values legacy",
                 "spme: far/tamu.dat:2:13: orbit 2 (50s1/2 m=1/2) of set 1: N = 2(n - 1) + l = 100 is above 98"},
        BadInput{"missing_basis_file", "compute --file nowhere.basis", "spme: nowhere.basis"}),
    [](const auto& info) { return info.param.name; });

TEST(ComputeOutput, FullDiskLeavesNothingBehind) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  copy_decks(reference_runs / "max", dir.path());
  const auto result =
      run_in_dir(dir.path(), std::string("-c 'exec \"$0\" compute --deck . >/dev/full' ") + SPME_EXECUTABLE, "/bin/sh");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: standard output: cannot write: No space left on device\n");
}

TEST(ComputeOutput, HelpIsOnStandardOutput) {
  ScratchDir dir;
  const auto help = run_in_dir(dir.path(), "compute --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: spme compute", 0), 0u);
  EXPECT_NE(help.out.find("--threshold"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

}  // namespace

namespace {

// A basis in the notation gives the elements of the decks spme deck writes
// for it, byte for byte: one set, so the same lines in the same order.
// With every projection the decks still hold the states and compute --deck
// reads them as the run does, but the notation refuses to make the batch
// run's operators, whose formulas are made for m > 0, over negative m.
TEST(ComputeBases, NotationGivesTheElementsOfItsDecks) {
  const std::vector<std::string> bases = {"'N=2' --projections all", "0p", "'0d5/2 1s1/2 0d3/2' --phase",
                                          "0f7/2 --projections all --spin-extent"};
  for (const std::string& basis : bases) {
    ScratchDir dir;
    const auto deck = run_in_dir(dir.path(), "deck " + basis);
    ASSERT_EQ(deck.status, 0) << basis << ": " << deck.err;
    const auto from_deck = run_in_dir(dir.path(), "compute --deck .");
    ASSERT_EQ(from_deck.status, 0) << basis << ": " << from_deck.err;
    EXPECT_GT(from_deck.out.size(), 100u) << basis;
    const auto from_notation = run_in_dir(dir.path(), "compute " + basis);
    if (basis.find("--projections all") != std::string::npos) {
      EXPECT_EQ(from_notation.status, 1) << basis;
      EXPECT_EQ(from_notation.err.rfind("spme: compute: --projections all: the batch run's operators are made for "
                                        "m > 0 only",
                                        0),
                0u)
          << from_notation.err;
      continue;
    }
    ASSERT_EQ(from_notation.status, 0) << basis << ": " << from_notation.err;
    EXPECT_EQ(from_deck.out, from_notation.out) << basis;
  }
}

TEST(ComputeBases, RefusesABasisBeyondTheLegacyLimits) {
  ScratchDir dir;
  for (const std::string basis : {"N=99", "N=31", "'0s N=40'"}) {
    const auto result = run_in_dir(dir.path(), "compute " + basis + " --values legacy --output out.csv");
    EXPECT_EQ(result.status, 1) << basis;
    EXPECT_EQ(result.err.rfind("spme: basis", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(dir / "out.csv"));
  }
  // The largest orbits within the limits are computed.
  const auto within = run_in_dir(dir.path(), "compute '49s 48d N=30' --values legacy");
  EXPECT_EQ(within.status, 0) << within.err;
}

// Matrix Market and HDF5 hold one basis per set: a deck pair whose set s
// differs between its two decks (here the phase flag) is refused whole.
TEST(ComputeBases, OneBasisPerSetForMatrixMarketAndHdf5) {
  ScratchDir dir;
  copy_decks(reference_runs / "max", dir.path());
  for (const char* format : {"mtx", "hdf5"}) {
    if (std::string(format) == "hdf5" && !spme::hdf5_available()) continue;  // refused at once, as tested below
    const auto result = run_in_dir(dir.path(), std::string("compute --deck . --format ") + format + " --output out");
    EXPECT_EQ(result.status, 1) << format;
    EXPECT_NE(result.err.find("set 1 of tamur.dat is not set 1 of tamu.dat"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  const auto r_only = run_in_dir(dir.path(), "compute --deck . --ops R --format mtx --output r");
  EXPECT_EQ(r_only.status, 0) << r_only.err;
  EXPECT_TRUE(fs::exists(dir / "r" / "set1_R.mtx"));
}

// SciPy reads the Matrix Market files of a deck pair: per set and operator
// the elements of the CSV output.
TEST(ComputeBases, ScipyReadsTheMatrixMarketFilesOfADeck) {
  REQUIRE_PYTHON();
  const auto has_scipy = run_in_dir(fs::temp_directory_path(), "-c 'import scipy.io'", "/usr/bin/python3");
  if (has_scipy.status != 0) {
    const char* all = std::getenv("SPME_REQUIRE_ALL");
    if (all && std::string(all) == "1") FAIL() << "scipy is needed";
    GTEST_SKIP() << "no scipy";
  }
  ScratchDir dir;
  copy_decks(example_decks / "sd_shell", dir.path());
  ASSERT_EQ(run_in_dir(dir.path(), "compute --deck . --output out.csv").status, 0);
  const auto mtx = run_in_dir(dir.path(), "compute --deck . --format mtx --output out");
  ASSERT_EQ(mtx.status, 0) << mtx.err;
  write_file(dir / "check.py", R"(import csv, os, scipy.io
rows = list(csv.DictReader(open('out.csv', newline='')))
files = 0
for name in sorted(os.listdir('out')):
    if not name.endswith('.mtx'):
        continue
    s, op = name[3:-4].split('_')
    m = scipy.io.mmread(os.path.join('out', name)).tocoo()
    mine = {(int(r['row']), int(r['column'])): float(r['value']) for r in rows
            if r['set'] == s and r['operator'] == op}
    got = {(int(i) + 1, int(j) + 1): float(v) for i, j, v in zip(m.row, m.col, m.data)}
    assert mine == got, name
    files += 1
print(files)
)");
  const auto checked = run_in_dir(dir.path(), "check.py", "/usr/bin/python3");
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_GE(std::atoi(checked.out.c_str()), 10);
}

}  // namespace

namespace {

// Every regular file under `root` (names relative to it) with its bytes.
std::vector<std::pair<std::string, std::string>> files_under(const fs::path& root) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_symlink() && entry.is_regular_file())
      files.emplace_back(fs::relative(entry.path(), root).string(), read_file(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

struct ExistingTarget {
  std::string name;
  std::string arguments;
  std::string diagnostic;  // the whole error stream
};

void PrintTo(const ExistingTarget& target, std::ostream* out) { *out << target.arguments; }

class ComputeKeepsExisting : public ::testing::TestWithParam<ExistingTarget> {};

// An existing output is refused without --force, and a file this run reads
// is never replaced, not even with --force (through a link either): one
// line, status 1, and every file as it was.
TEST_P(ComputeKeepsExisting, WithOneLineAndEveryFileAsItWas) {
  ScratchDir dir;
  copy_decks(reference_runs / "p_shell", dir.path());
  write_file(dir / "b.txt", "0p3/2 m=3/2\n");
  write_file(dir / "out.csv", "earlier\n");
  write_file(dir / "only.basis.csv", "earlier basis\n");
  write_file(dir / "out.h5", "earlier\n");
  write_file(dir / "out.json", "earlier\n");
  fs::create_directory(dir / "mtx");
  write_file(dir / "mtx" / "set1_Y0.mtx", "earlier\n");
  fs::create_symlink("loop", dir / "mtx" / "loop");  // a link that leads to itself
  fs::create_symlink("b.txt", dir / "link.csv");
  const auto before = files_under(dir.path());
  const auto result = run_in_dir(dir.path(), GetParam().arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, GetParam().diagnostic);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(files_under(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeKeepsExisting,
    ::testing::Values(ExistingTarget{"csv", "compute 0p -o out.csv",
                                     "spme: out.csv: exists; not overwritten (--force replaces it)\n"},
                      ExistingTarget{"basis_companion", "compute 0p -o only.csv",
                                     "spme: only.basis.csv: exists; not overwritten (--force replaces it)\n"},
                      ExistingTarget{"json", "compute 0p --format json -o out.json",
                                     "spme: out.json: exists; not overwritten (--force replaces it)\n"},
                      ExistingTarget{"mtx_directory", "compute 0p --format mtx -o mtx",
                                     "spme: mtx: exists; not overwritten (--force replaces it)\n"},
                      ExistingTarget{"mtx_directory_holding_a_loop", "compute 0p --format mtx -o mtx --force",
                                     "spme: mtx: holds loop, which this output does not write; not replaced\n"},
                      ExistingTarget{"own_deck", "compute --deck . -o tamu.dat --force",
                                     "spme: tamu.dat: is an input of this run; not overwritten\n"},
                      ExistingTarget{"own_deck_json", "compute --deck . --format json -o tamur.dat --force",
                                     "spme: tamur.dat: is an input of this run; not overwritten\n"},
                      ExistingTarget{"own_basis_file", "compute --file b.txt -o b.txt --force",
                                     "spme: b.txt: is an input of this run; not overwritten\n"},
                      ExistingTarget{"own_basis_file_by_link", "compute --file b.txt -o link.csv --force",
                                     "spme: link.csv: is an input of this run; not overwritten\n"},
                      ExistingTarget{"directory_holding_the_decks", "compute --deck . --format mtx -o . --force",
                                     "spme: .: is an input of this run; not overwritten\n"}),
    [](const auto& info) { return info.param.name; });

TEST(ComputeKeepsExisting, Hdf5FileWithoutForce) {
  if (!spme::hdf5_available()) GTEST_SKIP() << "this build has no HDF5 output";
  ScratchDir dir;
  write_file(dir / "out.h5", "earlier\n");
  const auto result = run_in_dir(dir.path(), "compute 0p --format hdf5 -o out.h5");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "spme: out.h5: exists; not overwritten (--force replaces it)\n");
  EXPECT_EQ(read_file(dir / "out.h5"), "earlier\n");
  const auto forced = run_in_dir(dir.path(), "compute 0p --format hdf5 -o out.h5 --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(read_file(dir / "out.h5"), "earlier\n");
}

// --force replaces an earlier output and its basis companion; a device is
// a stream, written and never refused.
TEST(ComputeKeepsExisting, ForceReplacesAndStreamsAreWritten) {
  ScratchDir dir;
  write_file(dir / "out.csv", "earlier\n");
  write_file(dir / "out.basis.csv", "earlier basis\n");
  const auto forced = run_in_dir(dir.path(), "compute 0p -o out.csv --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(read_file(dir / "out.csv"), run_in_dir(dir.path(), "compute 0p").out);
  EXPECT_EQ(read_file(dir / "out.basis.csv").rfind("set,source,index,", 0), 0u);
  const auto device = run_in_dir(dir.path(), "compute 0p --format json -o /dev/null");
  EXPECT_EQ(device.status, 0) << device.err;
  // A named pipe gets the CSV elements, and no basis companion is made
  // beside it: a stream has none, as standard output has none.
  ASSERT_EQ(run_in_dir(dir.path(), "-c 'mkfifo pipe.csv'", "/bin/sh").status, 0);
  const auto pipe = run_in_dir(
      dir.path(),
      "-c \"cat pipe.csv > got & '" + std::string(SPME_EXECUTABLE) + "' compute 0p -o pipe.csv; s=$?; wait; exit $s\"",
      "/bin/sh");
  EXPECT_EQ(pipe.status, 0) << pipe.err;
  EXPECT_EQ(read_file(dir / "got"), run_in_dir(dir.path(), "compute 0p").out);
  EXPECT_FALSE(fs::exists(dir / "pipe.basis.csv"));
}

// A descriptor of the process named as a file is written through, as
// standard output is: a pipe behind /dev/stdout, a file opened to append
// behind /dev/fd/3 (its earlier lines kept), and no basis companion made
// beside a name in /dev.
TEST(ComputeOutput, DescriptorsNamedAsFilesAreWrittenThrough) {
  ScratchDir dir;
  const std::string spme = "'" + std::string(SPME_EXECUTABLE) + "'";
  const std::string csv = run_in_dir(dir.path(), "compute 0p").out;
  const auto piped =
      run_in_dir(dir.path(), "-c \"" + spme + " compute 0p -o /dev/stdout | cat > piped.csv\"", "/bin/sh");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read_file(dir / "piped.csv"), csv);
  write_file(dir / "log.csv", "earlier\n");
  const auto appended = run_in_dir(dir.path(), "-c \"" + spme + " compute 0p -o /dev/fd/3 3>>log.csv\"", "/bin/sh");
  EXPECT_EQ(appended.status, 0) << appended.err;
  EXPECT_EQ(read_file(dir / "log.csv"), "earlier\n" + csv);
  EXPECT_EQ(files_under(dir.path()).size(), 2u);
  EXPECT_FALSE(fs::exists("/dev/stdout.basis.csv"));
}

// The scratch files of standard output are made in $TMPDIR: one that cannot
// be made there names that folder, not the output.
TEST(ComputeOutput, AScratchFileThatCannotBeMadeNamesItsFolder) {
  ScratchDir dir;
  const auto result = run_in_dir(
      dir.path(),
      "-c \"TMPDIR=/nonexistent-spme-scratch exec '" + std::string(SPME_EXECUTABLE) + "' compute 'N<=60' > /dev/null\"",
      "/bin/sh");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "spme: standard output: cannot make a scratch file in /nonexistent-spme-scratch: No such file or "
            "directory\n");
}

// A write refused by the file-size limit leaves the earlier CSV and its
// basis companion byte for byte as they were, and no hidden file: neither
// is renamed before both are known to be written.
TEST(ComputeOutput, FileSizeLimitLeavesTheEarlierPairAsItWas) {
  ScratchDir dir;
  ASSERT_EQ(run_in_dir(dir.path(), "compute 0s -o out.csv").status, 0);
  const auto before = files_under(dir.path());
  ASSERT_EQ(before.size(), 2u);
  // 8 blocks of 512 bytes: room for the basis of N<=4 (35 orbits), not for
  // its elements.
  const auto result = run_in_dir(
      dir.path(), "-c \"ulimit -f 8; exec '" + std::string(SPME_EXECUTABLE) + "' compute 'N<=4' -o out.csv --force\"",
      "/bin/sh");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("spme: out.csv: cannot write", 0), 0u) << result.err;
  EXPECT_EQ(files_under(dir.path()), before);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// Memory that runs out during the work (the address space limited to 40
// MB) ends the command like any other failure: one line, status 1, and
// neither the output's temporary nor the folder made for it left behind.
TEST(ComputeOutput, RunningOutOfMemoryLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  for (const char* format : {"csv", "mtx"}) {
    ScratchDir dir;
    const auto result = run_in_dir(dir.path(),
                                   "-c \"ulimit -v 40000; exec '" + std::string(SPME_EXECUTABLE) +
                                       "' compute 'N<=50' --threads 1 --format " + format + " -o new/out\"",
                                   "/bin/sh");
    EXPECT_EQ(result.status, 1) << format;
    EXPECT_EQ(result.err, "spme: compute: out of memory\n") << format;
    EXPECT_TRUE(fs::is_empty(dir.path())) << format << ": left " << fs::directory_iterator(dir.path())->path();
  }
}

// An output into a missing folder (one level) makes the folder, for each
// format; a write that then fails removes the folder again.
TEST(ComputeOutput, MakesTheOneMissingFolderAndRemovesItOnFailure) {
  for (const char* format : {"csv", "json", "mtx", "hdf5"}) {
    ScratchDir dir;
    const auto made = run_in_dir(dir.path(), std::string("compute 0p --format ") + format + " -o new/out");
    if (made.err.find("HDF5") != std::string::npos) continue;  // a build without HDF5
    EXPECT_EQ(made.status, 0) << format << ": " << made.err;
    EXPECT_TRUE(fs::exists(dir / "new" / "out")) << format;
  }
  ScratchDir dir;
  const auto failed = run_in_dir(
      dir.path(), "-c \"ulimit -f 8; exec '" + std::string(SPME_EXECUTABLE) + "' compute 'N<=4' -o new/out.csv\"",
      "/bin/sh");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("spme: new/out.csv: cannot write", 0), 0u) << failed.err;
  EXPECT_TRUE(fs::is_empty(dir.path())) << "left new/ behind";
}

// A basis file's diagnostics name the line of the orbit.
TEST(ComputeBases, DiagnosticsOfABasisFileNameItsLine) {
  ScratchDir dir;
  write_file(dir / "f.txt", "# two orbits\n0s1/2 m=1/2\n50s1/2 m=1/2\n");
  const auto result = run_in_dir(dir.path(), "compute --file f.txt --values legacy");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("spme: f.txt:3: orbit 2 (50s1/2 m=1/2) of set 1: N = 2(n - 1) + l = 100", 0), 0u)
      << result.err;
}

// SY and SZ asked for together with the spin-extent flag, which leaves them
// out, is refused with the reason rather than answered with nothing.
TEST(ComputeBases, SpinExtentFlagAndSyOrSzAreRefused) {
  ScratchDir dir;
  for (const char* ops : {"SY", "SX,SZ"}) {
    const auto result = run_in_dir(dir.path(), std::string("compute 0p --spin-extent --ops ") + ops);
    EXPECT_EQ(result.status, 1) << ops;
    EXPECT_EQ(result.err.rfind("spme: compute: --spin-extent leaves out SY and SZ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("usage: spme compute"), std::string::npos);
  }
  ASSERT_EQ(run_in_dir(dir.path(), "deck 0p --spin-extent").status, 0);
  const auto deck = run_in_dir(dir.path(), "compute --deck . --ops SZ");
  EXPECT_EQ(deck.status, 1);
  EXPECT_EQ(deck.err, "spme: tamu.dat: the spin-extent flag is 1, which leaves out SY and SZ, and --ops names them\n");
  // Without --ops the flag still gives SX alone.
  const auto all = run_in_dir(dir.path(), "compute --deck .");
  EXPECT_EQ(all.status, 0) << all.err;
}

// A build without HDF5 refuses --format hdf5 before reading or computing.
TEST(ComputeOutput, Hdf5RefusedAtOnceWithoutTheLibrary) {
  if (spme::hdf5_available()) GTEST_SKIP() << "this build has the HDF5 output";
  ScratchDir dir;
  const auto result = run_in_dir(dir.path(), "compute --deck nowhere --format hdf5 -o out.h5");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("spme: compute: --format hdf5: this build of spme has no HDF5 output", 0), 0u)
      << result.err;
}

}  // namespace
}  // namespace spme::testing
