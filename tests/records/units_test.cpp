// File-backed units in a scratch directory: what opening does to existing
// and missing files, failures of the file system, and reading across the
// chunks in which a deck is read.

#include "records/units.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/record_error.hpp"
#include "records/record_io.hpp"
#include "support/test_support.hpp"

namespace spme {
namespace {

namespace fs = std::filesystem;

const Format header5("(5I2)");
const Format listing("(4(2I2,E13.6),A2,I2)");

// Every unit is closed before the scratch directory goes.
class FileUnits : public ::testing::Test {
 protected:
  void TearDown() override { units().close_all(); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  static void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  static std::string get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Writes `count` listing records to `unit`; returns their text.
  static std::string write_listing_records(int unit, int count) {
    std::string text;
    for (int r = 1; r <= count; ++r) {
      write_records(unit, listing, {r % 99, 1, 0.5, 2, 2, -0.25, 3, 1, 1e-120, 0, 0, 0.0, "Y0", r % 99});
    }
    for (int r = 1; r <= count; ++r) {
      char counter[8];
      std::snprintf(counter, sizeof counter, "%2d", r % 99);
      text += std::string(counter) + " 1 0.500000E+00 2 2-0.250000E+00 3 1 0.100000-119 0 0 0.000000E+00Y0" + counter +
              "\n";
    }
    return text;
  }

  testing::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

// ---------------------------------------------------------------- output

TEST_F(FileUnits, WrittenFileHoldsOnlyThisRunsRecords) {
  const std::string file = path("povel1.dat");
  put(file, std::string(300000, 'x') + "\n");
  units().open_output(2, OutputUnit::open_file(file));
  write_records(2, header5, {1, 2});
  write_records(2, header5, {3});
  units().close(2);
  EXPECT_EQ(get(file), " 1 2\n 3\n");
}

TEST_F(FileUnits, OldFileIsCutOnceWhenRecordsPassTheBuffer) {
  // More than one buffer of records: each later flush appends.
  const std::string file = path("povel1.dat");
  put(file, std::string(500000, 'x'));
  units().open_output(2, OutputUnit::open_file(file));
  const std::string expected = write_listing_records(2, 3000);
  ASSERT_GT(expected.size(), 3u << 16);
  units().close(2);
  EXPECT_EQ(get(file), expected);
}

TEST_F(FileUnits, OpeningEmptiesAnOldFile) {
  // Even a listing file that receives no record holds nothing stale.
  const std::string file = path("povel2.dat");
  put(file, "an earlier listing\n");
  units().open_output(3, OutputUnit::open_file(file));
  EXPECT_EQ(get(file), "");
  units().close(3);
  EXPECT_EQ(get(file), "");
}

TEST_F(FileUnits, MissingOutputFileIsCreatedAtOpen) {
  const std::string file = path("povel2.dat");
  units().open_output(3, OutputUnit::open_file(file));
  EXPECT_TRUE(fs::exists(file));
  units().close(3);
  EXPECT_EQ(get(file), "");
}

TEST_F(FileUnits, DirectoryCannotBeOpenedForWriting) {
  try {
    OutputUnit::open_file(dir_.string());
    FAIL() << "opened";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.what(), dir_.string() + ": cannot open for writing: Is a directory");
    EXPECT_EQ(error.record(), 0);
  }
}

TEST_F(FileUnits, RefusedWriteFailsAtClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  units().open_output(2, OutputUnit::open_file("/dev/full"));
  write_records(2, header5, {1});
  try {
    units().close(2);
    FAIL() << "closed without failure";
  } catch (const RecordError& error) {
    EXPECT_STREQ(error.what(), "/dev/full: cannot write: No space left on device");
    EXPECT_EQ(error.file(), "/dev/full");
  }
  EXPECT_EQ(units().close_all(), "");  // the unit is closed all the same
}

TEST_F(FileUnits, RefusedWriteFailsInTheWriteThatFillsTheBuffer) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  units().open_output(2, OutputUnit::open_file("/dev/full"));
  EXPECT_THROW(write_listing_records(2, 2000), RecordError);
}

TEST_F(FileUnits, RefusedWriteIsReportedOnlyOnce) {
  // The bytes the file refused are not offered again at close, so a run
  // that stops on the failure and closes its units reports it once.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  units().open_output(2, OutputUnit::open_file("/dev/full"));
  EXPECT_THROW(write_listing_records(2, 2000), RecordError);
  EXPECT_NO_THROW(units().close(2));
  EXPECT_EQ(units().close_all(), "");
}

bool pipe_signal_pending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

TEST_F(FileUnits, ListingWhoseReaderHasGoneFailsTheWrite) {
  // A FIFO whose reader closes after the listing was opened: the write
  // fails with a diagnostic instead of ending the process with SIGPIPE.
  const std::string fifo = path("povel1.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  units().open_output(2, OutputUnit::open_file(fifo));
  ::close(reader);
  write_records(2, header5, {1});
  try {
    units().close(2);
    FAIL() << "closed without failure";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.what(), fifo + ": cannot write: Broken pipe");
  }
  EXPECT_FALSE(pipe_signal_pending());
}

TEST_F(FileUnits, ErrorStreamWhoseReaderHasGoneIsWrittenAndLeft) {
  // gam's message in pass two, on an error stream piped into a reader
  // that has gone: the record is lost and the run goes on.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const int saved_stderr = ::dup(STDERR_FILENO);
  ::dup2(ends[1], STDERR_FILENO);
  ::close(ends[1]);
  const Format message("(1X,'ARGUMENT IS NOT PROPER.  X = ',F10.5,//)");
  write_records(2, message, {0.5});  // unit 2 is not open
  ::dup2(saved_stderr, STDERR_FILENO);
  ::close(saved_stderr);
  EXPECT_FALSE(pipe_signal_pending());
}

TEST_F(FileUnits, RecordsBeforeAFailedReadStayInTheFile) {
  const std::string deck = path("tamu.dat");
  const std::string file = path("povel1.dat");
  put(deck, " 2\n");
  put(file, std::string(1000, 'x'));
  units().open_input(1, InputUnit::open_file(deck));
  units().open_output(2, OutputUnit::open_file(file));
  write_records(2, header5, {7});
  int n = 0;
  read_records(1, header5, {&n});
  write_records(2, header5, {n});
  EXPECT_THROW(read_records(1, header5, {&n}), RecordError);
  EXPECT_EQ(units().close_all(), "");
  EXPECT_EQ(get(file), " 7\n 2\n");
  EXPECT_EQ(get(deck), " 2\n");  // reading leaves the deck as it was
}

// ---------------------------------------------------------------- input

TEST_F(FileUnits, MissingDeckIsReportedNotCreated) {
  const std::string deck = path("tamu.dat");
  try {
    InputUnit::open_file(deck);
    FAIL() << "opened";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.what(), deck + ": cannot open for reading: No such file or directory");
    EXPECT_EQ(error.file(), deck);
    EXPECT_EQ(error.record(), 0);
  }
  EXPECT_FALSE(fs::exists(deck));
}

TEST_F(FileUnits, EmptyDeckEndsAtItsFirstRead) {
  const std::string deck = path("tamu.dat");
  put(deck, "");
  units().open_input(1, InputUnit::open_file(deck));
  int n = 0;
  try {
    read_records(1, header5, {&n});
    FAIL() << "read from an empty deck";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.what(), deck + ":1: end of file while a record was needed under (5I2)");
  }
}

TEST_F(FileUnits, DirectoryIsNoDeck) {
  try {
    InputUnit::open_file(dir_.string());
    FAIL() << "opened";
  } catch (const RecordError& error) {
    EXPECT_EQ(error.what(), dir_.string() + ": cannot open for reading: Is a directory");
  }
}

TEST_F(FileUnits, RecordsAcrossReadChunks) {
  // A CR LF split across the 64 KiB chunks, a line far longer than any
  // format reaches, and a last line without a line feed.
  const std::string deck = path("tamu.dat");
  std::string first = " 1 2 3 4 5" + std::string((1u << 16) - 11, ' ');
  ASSERT_EQ(first.size() + 1, 1u << 16);  // the CR ends the first chunk
  put(deck, first + "\r\n 6\r\n" + " 7 8" + std::string(200000, '9') + "\r\n" + "\n" + " 9");
  units().open_input(1, InputUnit::open_file(deck));
  std::vector<std::array<int, 5>> got;
  for (int r = 0; r < 5; ++r) {
    std::array<int, 5> h{};
    read_records(1, header5, {&h[0], &h[1], &h[2], &h[3], &h[4]});
    got.push_back(h);
  }
  EXPECT_EQ(got, (std::vector<std::array<int, 5>>{
                     {1, 2, 3, 4, 5}, {6, 0, 0, 0, 0}, {7, 8, 99, 99, 99}, {0, 0, 0, 0, 0}, {9, 0, 0, 0, 0}}));
  int n = 0;
  EXPECT_THROW(read_records(1, header5, {&n}), RecordError);
}

}  // namespace
}  // namespace spme
