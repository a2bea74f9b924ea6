// spme compute writing its output while it computes: the bytes of every
// format do not depend on the number of threads (the blocks of rows are
// handed on in order whatever thread found them), HDF5 datasets that grow
// over many chunks read back as the CSV, and the estimate of the output's
// size that refuses a run its disk has no room for.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cmath>

#include <string>
#include <vector>

#include "commands/compute_bases.hpp"
#include "commands/compute_options.hpp"
#include "commands/output_room.hpp"
#include "output/hdf5_file.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// Every file under `path` by name with its bytes, or the bytes of `path`
// when it is a file.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& path) {
  std::vector<std::pair<std::string, std::string>> files;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path))
      files.emplace_back(entry.path().filename().string(), read_file(entry.path()));
    std::sort(files.begin(), files.end());
  } else {
    files.emplace_back("", read_file(path));
  }
  return files;
}

// The text of an HDF5 file as h5dump prints it, without the first line
// (the file's name).
std::string dumped(const fs::path& dir, const std::string& name) {
  const auto dump = run_in_dir(dir, name, "h5dump");
  EXPECT_EQ(dump.status, 0) << dump.err;
  return dump.out.substr(dump.out.find('\n') + 1);
}

bool have_h5dump() { return run_in_dir(fs::temp_directory_path(), "--version", "h5dump").status == 0; }

TEST(ComputeStream, EveryFormatWritesTheSameBytesOnAnyNumberOfThreads) {
  // Sets above 1024 orbits (N <= 14 has 680 in the half-basis, 2,720 states
  // with every m) so that the blocks are found on several threads; several
  // operators, so that all but the first wait in scratch files; two sets.
  struct Case {
    const char* name;
    const char* run;
  };
  const std::vector<Case> cases = {
      {"batch operators, two sets", "'N<=16' 'N<=3' --values legacy"},
      {"standard operators, m-scheme", "'N<=10' --ops r^2Y_2,J,r^2"},
  };
  const bool h5 = hdf5_available() && have_h5dump();
  if (!h5 && std::getenv("SPME_REQUIRE_ALL") != nullptr) FAIL() << "no HDF5 output or no h5dump";
  ScratchDir dir;
  for (const Case& c : cases) {
    for (const std::string format : {"csv", "json", "mtx", "hdf5"}) {
      if (format == "hdf5" && !h5) continue;
      const std::string one = "one." + format;
      const auto first = run_in_dir(
          dir.path(), std::string("compute ") + c.run + " --threads 1 --force --format " + format + " --output " + one);
      ASSERT_EQ(first.status, 0) << c.name << " " << format << ": " << first.err;
      for (const char* threads : {"2", "3"}) {
        const std::string more = std::string("more") + threads + "." + format;
        const auto again = run_in_dir(dir.path(), std::string("compute ") + c.run + " --threads " + threads +
                                                      " --force --format " + format + " --output " + more);
        ASSERT_EQ(again.status, 0) << again.err;
        if (format == "hdf5")
          EXPECT_TRUE(dumped(dir.path(), one) == dumped(dir.path(), more)) << c.name << ", " << threads << " threads";
        else
          EXPECT_TRUE(contents(dir / one) == contents(dir / more))
              << c.name << ", " << format << ", " << threads << " threads write other bytes";
      }
    }
    // Nothing but the outputs is left in the directory: the scratch files
    // had no names.
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

TEST(ComputeStream, Hdf5DatasetsOfManyChunksReadBackAsTheCsv) {
  // R of N <= 20: 131,683 elements, four chunks and a part; Y0: a plain
  // dataset. Compressed or not, h5py reads what the CSV lists.
  if (!hdf5_available()) GTEST_SKIP() << "this build has no HDF5";
  ScratchDir dir;
  for (const char* run : {"compute 'N<=20' --ops Y0,R -o out.csv", "compute 'N<=20' --ops Y0,R -o out.h5 --format hdf5",
                          "compute 'N<=20' --ops Y0,R -o packed.h5 --format hdf5 --deflate 6"}) {
    const auto made = run_in_dir(dir.path(), run);
    ASSERT_EQ(made.status, 0) << run << ": " << made.err;
  }
  EXPECT_LT(fs::file_size(dir / "packed.h5"), fs::file_size(dir / "out.h5") / 2);
  write_file(dir / "check.py", R"(import csv, sys
try:
    import h5py
except ImportError:
    sys.exit(77)
rows = list(csv.reader(open('out.csv', newline='')))[1:]
for name in ('out.h5', 'packed.h5'):
    f = h5py.File(name, 'r')
    got = []
    for op in ('Y0', 'R'):
        g = f['set1/' + op]
        assert g.attrs['entries'] == len(g['value']), (op, g.attrs['entries'])
        got += [('1', op, str(r), str(c), float(v)) for r, c, v in zip(g['row'][()], g['column'][()], g['value'][()])]
    want = [(s, o, r, c, float(v)) for s, o, r, c, v in rows]
    assert got == want, name
    assert len(f['set1/R/value']) > 4 * 32768, len(f['set1/R/value'])
print(len(rows))
)");
  const auto checked = run_in_dir(dir.path(), "check.py", "/usr/bin/python3");
  if (checked.status == 77 && std::getenv("SPME_REQUIRE_ALL") == nullptr) GTEST_SKIP() << "no h5py";
  EXPECT_EQ(checked.status, 0) << checked.err;
}

TEST(ComputeStream, TheEstimateBoundsTheOutputFromAbove) {
  // The estimate is what a refusal rests on: never below what is written,
  // and close enough not to refuse a run that fits by far.
  struct Case {
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {{"N<=14"}},
      {{"N<=8", "N<=3", "--values", "legacy", "--threshold", "0"}},
      {{"N<=8", "--ops", "r^2Y_2,J,l.s,r^2"}},
      {{"N<=12", "--ops", "r^2Y_2,J,r^2,p^2", "--scheme", "j"}},
      // Every candidate an element, and a basis of 10,912 states: HDF5's
      // basis tables and structures weigh.
      {{"N<=30", "--scheme", "m", "--ops", "r^2Y_2,J,l.s", "--threshold", "0"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    for (const std::string format : {"csv", "json", "mtx", "hdf5"}) {
      if (format == "hdf5" && !hdf5_available()) continue;
      const std::string output = (dir / ("out." + format)).string();
      std::vector<std::string> args = c.args;
      for (const std::string& extra :
           {std::string("--format"), format, std::string("--output"), output, std::string("--force")})
        args.push_back(extra);
      std::string command = "compute";
      for (const std::string& arg : args) command += " '" + arg + "'";
      const auto made = run_in_dir(dir.path(), command);
      ASSERT_EQ(made.status, 0) << command << ": " << made.err;

      const std::vector<std::string_view> views(args.begin(), args.end());
      const ComputeOptions options = parse_compute_options(views);
      const ComputedRun run = gather_sets(options);
      const std::uint64_t estimate =
          estimated_output_bytes(estimate_sets(run, options), options.format, run.scheme != Scheme::half);
      std::uint64_t written = 0;
      for (const auto& [name, bytes] : contents(output))
        if (name != "basis.csv") written += bytes.size();
      // The CSV basis companion and the text headers are left out of the
      // estimate; HDF5's basis tables and structures are in it.
      EXPECT_GE(estimate, written) << command;
      EXPECT_LE(estimate, 3 * written + 100000) << command;
    }
  }
}

TEST(ComputeStream, AnOutputWithoutRoomIsRefusedWithBothFigures) {
  const std::vector<std::string_view> args = {"N<=10", "--output", "out.csv"};
  const ComputeOptions options = parse_compute_options(args);
  const ComputedRun run = gather_sets(options);
  const std::vector<SetEstimate> sets = estimate_sets(run, options);
  const std::uint64_t needed = estimated_output_bytes(sets, options.format, false);
  EXPECT_NO_THROW(check_room(options, sets, false, needed));
  EXPECT_FILE_ERROR(check_room(options, sets, false, needed / 4), "out.csv", starting_with("needs about "))
      << "a run four times too large for its disk was not refused";
  const auto error = thrown_by<FileError>([&] { check_room(options, sets, false, 1 << 20); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->problem().find(" elements) and its file system has 1.0 MiB free; nothing computed"),
            std::string::npos)
      << error->problem();
}

// The free space checked is that of the file system the output will land
// on: through a folder the output will make, and through a link to another
// file system; a stream, a descriptor named as a file among them, keeps
// nothing and is not checked.
TEST(ComputeStream, TheRoomCheckedIsWhereTheOutputLands) {
  const auto free_space = [](const std::string& output) {
    const std::vector<std::string_view> args = {"0s", "--output", output};
    return free_space_for(parse_compute_options(args));
  };
  const auto free_of = [](const fs::path& directory) {
    struct statvfs space {};
    EXPECT_EQ(::statvfs(directory.c_str(), &space), 0) << directory;
    return static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize);
  };
  // Other work on the machine moves the free space a little between calls.
  constexpr double slack = 256.0 * 1024 * 1024;
  ScratchDir dir;
  const auto into_new_folders = free_space((dir / "new" / "deeper" / "out.csv").string());
  ASSERT_TRUE(into_new_folders.has_value()) << "a missing folder skipped the check";
  EXPECT_NEAR(static_cast<double>(*into_new_folders), free_of(dir.path()), slack);
  for (const char* stream : {"/dev/null", "/dev/stdout", "/dev/fd/2"})
    EXPECT_FALSE(free_space(stream).has_value()) << stream;
  // A link into another file system: the room of the one it leads to.
  const fs::path shm = "/dev/shm";
  struct stat here {
  }, there{};
  if (::stat(shm.c_str(), &there) != 0 || ::stat(dir.path().c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  ScratchDir elsewhere(shm);
  fs::create_symlink(elsewhere / "out.csv", dir / "link.csv");
  const auto through_link = free_space((dir / "link.csv").string());
  ASSERT_TRUE(through_link.has_value());
  EXPECT_NEAR(static_cast<double>(*through_link), free_of(elsewhere.path()), slack);
  if (std::abs(free_of(elsewhere.path()) - free_of(dir.path())) > 4 * slack)
    EXPECT_GT(std::abs(static_cast<double>(*through_link) - free_of(dir.path())), 2 * slack)
        << "the link's own folder was measured";
}

// For the tests on a pseudo-terminal: a Python function that reads what
// the terminal's other side printed, after `seen`, until it closes.
const char* const read_the_rest_py = R"(def read_the_rest(primary, seen):
    try:
        while True:
            piece = os.read(primary, 4096)
            if not piece:
                break
            seen += piece
    except OSError:
        pass
    os.close(primary)
    return seen
)";

TEST(ComputeStream, ATerminalSeesNothingAfterAQuickRun) {
  // The error stream a terminal (a pseudo-terminal): a run of a moment
  // prints no progress and no closing line, on any number of threads; the
  // closing line of rounding counts once changed from run to run.
  ScratchDir dir;
  write_file(dir / "terminal_check.py", std::string(R"(import os, pty, subprocess, sys
)") + read_the_rest_py + R"(
spme = sys.argv[1]
for threads in ('1', '2'):
    primary, secondary = pty.openpty()
    done = subprocess.run([spme, 'compute', 'N<=4', '--threads', threads, '--output', 'x' + threads + '.csv'],
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=secondary)
    os.close(secondary)
    print(done.returncode, repr(read_the_rest(primary, b'').decode()))
)");
  const auto result = run_in_dir(dir.path(), std::string("terminal_check.py ") + SPME_EXECUTABLE, "/usr/bin/python3");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "0 ''\n0 ''\n");
}

TEST(ComputeStream, AnInterruptErasesTheProgressLineFirst) {
  // On a terminal, the line of an interrupt comes after the progress line is
  // erased, not run on after it: interrupted once the progress shows.
  ScratchDir dir;
  write_file(dir / "interrupt_check.py", std::string(R"(import os, pty, select, signal, subprocess, sys, time
)") + read_the_rest_py + R"(
spme = sys.argv[1]
primary, secondary = pty.openpty()
run = subprocess.Popen([spme, 'compute', 'N<=100', '--scheme', 'm', '--ops', 'r^2Y_2', '--threads', '1',
                        '--output', '/dev/null'], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=secondary)
os.close(secondary)
seen = b''
deadline = time.monotonic() + 60
while b'rows/s' not in seen and time.monotonic() < deadline and run.poll() is None:
    if select.select([primary], [], [], 0.1)[0]:
        seen += os.read(primary, 4096)
run.send_signal(signal.SIGINT)
run.wait()
text = read_the_rest(primary, seen).decode()
print(run.returncode, 'rows/s' in text, repr(text[text.rfind('\x1b[K') - 1:]))
)");
  const auto result = run_in_dir(dir.path(), std::string("interrupt_check.py ") + SPME_EXECUTABLE, "/usr/bin/python3");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "130 True '\\r\\x1b[Kspme: interrupted (SIGINT)\\r\\n'\n");
}

}  // namespace
}  // namespace spme::testing
