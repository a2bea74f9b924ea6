#pragma once
// What the tests share: a scratch directory, files read and written whole,
// the folders of the deck pairs they run, and a check of the FileError a
// statement throws. The tests that use it live in namespace spme::testing,
// where these names, `fs` among them, need no using-declarations.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_error.hpp"

namespace spme::testing {

namespace fs = std::filesystem;

// A fresh empty directory under the system's temporary directory, its name
// unique, removed with all it holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();  // in the system's scratch directory
  explicit ScratchDir(const fs::path& parent);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& text);

// Replaces the one occurrence of `from` in file `path` by `to` (a failed
// assertion when there is none, or more than one).
inline void edit(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = read_file(path);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
  text.replace(at, from.size(), to);
  write_file(path, text);
}

// ---------------------------------------------------------------- decks

// The reference runs, one folder each: a deck pair and the listings the
// batch run wrote for it.
inline const fs::path reference_runs = fs::path(SPME_TEST_DATA) / "reference";
// The examples shipped with spme, one deck pair per folder.
inline const fs::path example_decks = fs::path(SPME_EXAMPLES);

// The folders directly under each of `roots` (the files there are left
// out), all in the order of their paths.
std::vector<fs::path> deck_folders(std::initializer_list<fs::path> roots);

// Copies the two decks "tamu.dat" and "tamur.dat" of folder `from` into `to`.
void copy_decks(const fs::path& from, const fs::path& to);

// ---------------------------------------------------------------- diagnostics

// What one part of a diagnostic must be: the whole of it, given as a
// string, or starting_with(...), containing(...) or anything().
class ExpectedText {
 public:
  ExpectedText(std::string whole) : kind_(Kind::whole), text_(std::move(whole)) {}
  ExpectedText(const char* whole) : ExpectedText(std::string(whole)) {}

  // Success, or a failure saying that `name` is `text` and what it should be.
  ::testing::AssertionResult check(std::string_view name, const std::string& text) const;

 private:
  enum class Kind { whole, start, part, any };
  ExpectedText(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  friend ExpectedText starting_with(std::string start);
  friend ExpectedText containing(std::string part);
  friend ExpectedText anything();

  Kind kind_;
  std::string text_;
};

ExpectedText starting_with(std::string start);
ExpectedText containing(std::string part);
ExpectedText anything();

// The `Error` that `statement` throws, or nothing when it throws none; an
// exception of another type goes on to the test.
template <class Error, class Statement>
std::optional<Error> thrown_by(Statement&& statement) {
  try {
    statement();
  } catch (const Error& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace spme::testing

// Runs `statement` and expects it to throw spme::FileError whose file() is
// `file_part` and whose problem() is `problem_part`: each a string, the
// whole text, or a ExpectedText such as containing("..."). A message streamed
// after it is shown when nothing is thrown:
//   EXPECT_FILE_ERROR(write(target), target.string(), "exists") << "overwrote " << target;
// An exception of another type is not caught.
#define EXPECT_FILE_ERROR(statement, file_part, problem_part)                                                          \
  switch (0)                                                                                                           \
  case 0:                                                                                                              \
  default:                                                                                                             \
    if (const auto spme_error_ = ::spme::testing::thrown_by<::spme::FileError>([&] { statement; }); spme_error_) {     \
      EXPECT_TRUE(::spme::testing::ExpectedText(file_part).check("file", spme_error_->file())) << spme_error_->what(); \
      EXPECT_TRUE(::spme::testing::ExpectedText(problem_part).check("problem", spme_error_->problem()))                \
          << spme_error_->what();                                                                                      \
    } else                                                                                                             \
      ADD_FAILURE() << #statement " throws no spme::FileError. "
