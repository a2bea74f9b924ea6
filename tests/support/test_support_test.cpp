// The helpers the other tests rest on: a check of a FileError that passes
// only on the error it describes, and scratch directories that are apart
// and go with all they hold.

#include "support/test_support.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace spme::testing {
namespace {

void refuse_out_csv() { throw FileError("out.csv", "exists; not overwritten"); }
void do_nothing() {}
void fail_otherwise() { throw std::runtime_error("not a file's error"); }

TEST(ExpectFileError, PassesOnTheErrorItDescribes) {
  EXPECT_FILE_ERROR(refuse_out_csv(), "out.csv", "exists; not overwritten");
  EXPECT_FILE_ERROR(refuse_out_csv(), starting_with("out"), containing("not over"));
  EXPECT_FILE_ERROR(refuse_out_csv(), anything(), starting_with("exists;"));
}

TEST(ExpectFileError, FailsOnAnyOtherOutcome) {
  EXPECT_NONFATAL_FAILURE(EXPECT_FILE_ERROR(do_nothing(), anything(), anything()) << "kept the file",
                          "do_nothing() throws no spme::FileError. kept the file");
  EXPECT_NONFATAL_FAILURE(EXPECT_FILE_ERROR(refuse_out_csv(), "in.csv", anything()),
                          "the file is \"out.csv\", not \"in.csv\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_FILE_ERROR(refuse_out_csv(), anything(), "exists"),
                          "the problem is \"exists; not overwritten\", not \"exists\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_FILE_ERROR(refuse_out_csv(), starting_with("csv"), anything()),
                          "the file is \"out.csv\", which does not start with \"csv\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_FILE_ERROR(refuse_out_csv(), anything(), containing("replaced")),
                          "which does not contain \"replaced\"");
  // Both parts are checked, each on its own.
  EXPECT_NONFATAL_FAILURE(EXPECT_FILE_ERROR(refuse_out_csv(), "out.csv", "exists"), "out.csv: exists; not overwritten");
  // An error of another kind is not taken for one.
  EXPECT_THROW(EXPECT_FILE_ERROR(fail_otherwise(), anything(), anything()), std::runtime_error);
}

TEST(ScratchDir, IsAFreshDirectoryOfItsOwnRemovedWithAllItHolds) {
  fs::path used;
  {
    ScratchDir first;
    ScratchDir second;
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(fs::equivalent(first.path().parent_path(), fs::temp_directory_path()));
    EXPECT_TRUE(fs::is_directory(first.path()));
    EXPECT_TRUE(fs::is_empty(first.path()));
    fs::create_directories(first / "sub" / "deeper");
    write_file(first / "sub" / "deeper" / "file", "held\n");
    EXPECT_EQ(read_file(first / "sub" / "deeper" / "file"), "held\n");
    used = first.path();
  }
  EXPECT_FALSE(fs::exists(used));
}

}  // namespace
}  // namespace spme::testing
