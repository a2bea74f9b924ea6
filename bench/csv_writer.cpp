// The floor of writing a CSV output: reads a file into memory, then writes
// the same bytes to another through the same atomic file, as spme compute
// does. Prints the seconds of the writing.
//
// Usage: csv_writer INPUT OUTPUT

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/atomic_file.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: csv_writer INPUT OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto start = std::chrono::steady_clock::now();
  spme::AtomicFile file(argv[2], spme::Existing::replace);
  constexpr std::size_t piece = std::size_t{1} << 18;
  for (std::size_t at = 0; at < bytes.size(); at += piece) file.write(std::string_view(bytes).substr(at, piece));
  file.commit();
  std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
