#include "support/run_in_dir.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace spme::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "spme-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void copy_decks(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from / "tamu.dat", to / "tamu.dat");
  std::filesystem::copy_file(from / "tamur.dat", to / "tamur.dat");
}

ProcessResult run_in_dir(const std::filesystem::path& dir, const std::string& arguments,
                         const std::string& executable) {
  const std::string out_file = (dir / ".spme-stdout").string();
  const std::string err_file = (dir / ".spme-stderr").string();
  const std::string command = "cd '" + dir.string() + "' && '" + executable + "' " + arguments + " >'" + out_file +
                              "' 2>'" + err_file + "' </dev/null";
  const int raw = std::system(command.c_str());
  ProcessResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

}  // namespace spme::testing
