/*
 * Implements the shared test helpers: a uniquely named scratch directory made by mkdtemp and
 * removed recursively when the object goes, files read and written whole in binary mode, the
 * listing and copying of deck folders, and the check behind ExpectedText. The factories set the
 * kind, and check() compares by that kind, so each expectation is judged by only one rule.
 */
#include "support/test_support.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace spme::testing {

ScratchDir::ScratchDir() : ScratchDir(fs::temp_directory_path()) {}

ScratchDir::ScratchDir(const fs::path& parent) {
  // mkdtemp rewrites the trailing six X's in place, so the pattern must be a writable string that
  // ends in them.
  std::string pattern = (parent / "spme-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps the destructor from throwing; a directory that cannot be removed
  // is left behind silently.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  // Truncating means an empty text still leaves an existing file empty.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<fs::path> deck_folders(std::initializer_list<fs::path> roots) {
  std::vector<fs::path> folders;
  for (const fs::path& root : roots)
    for (const auto& entry : fs::directory_iterator(root))
      if (entry.is_directory()) folders.push_back(entry.path());
  // One sort over all the roots, so folders of different roots interleave by full path, not root
  // by root.
  std::sort(folders.begin(), folders.end());
  return folders;
}

void copy_decks(const fs::path& from, const fs::path& to) {
  fs::copy_file(from / "tamu.dat", to / "tamu.dat");
  fs::copy_file(from / "tamur.dat", to / "tamur.dat");
}

ExpectedText starting_with(std::string start) { return {ExpectedText::Kind::start, std::move(start)}; }
ExpectedText containing(std::string part) { return {ExpectedText::Kind::part, std::move(part)}; }
ExpectedText anything() { return {ExpectedText::Kind::any, ""}; }

::testing::AssertionResult ExpectedText::check(std::string_view name, const std::string& text) const {
  switch (kind_) {
    case Kind::whole:
      if (text == text_) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "the " << name << " is \"" << text << "\", not \"" << text_ << '"';
    case Kind::start:
      if (text.starts_with(text_)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure()
             << "the " << name << " is \"" << text << "\", which does not start with \"" << text_ << '"';
    case Kind::part:
      if (text.find(text_) != std::string::npos) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure()
             << "the " << name << " is \"" << text << "\", which does not contain \"" << text_ << '"';
    // Any text passes here.
    case Kind::any:
      break;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace spme::testing
