// A whole run, both passes, on arbitrary deck bytes, every unit backed by
// memory. Input: the pass-one deck, the five bytes "~~~~\n", the pass-two
// deck; without that separator both decks are the whole input.
//
// Every run must end with status 0 and no diagnostic, or with status 1 and
// one diagnostic line that names a deck (in memory no listing can fail).
// Every record either pass writes is at most 72 columns, and every listing
// record of pass two exactly 72.
//
// A non-physical pass-two deck makes gam write its message on the error
// stream, once per rejected argument; run with -close_fd_mask=2 to keep
// that out of the fuzzer's own output (sanitizer reports still show).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "batch/run.hpp"
#include "check.hpp"

namespace {

using spme::fuzzing::require;

constexpr std::string_view separator = "~~~~\n";
constexpr std::size_t widest_record = 72;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Calls `line` for every record of a listing file, without its line feed.
template <class Line>
void for_each_record(std::string_view file, Line line) {
  require(file.empty() || file.back() == '\n', "every written record ends with a line feed");
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    line(file.substr(0, end));
    file.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view tamu = input;
  std::string_view tamur = input;
  if (const std::size_t at = input.find(separator); at != std::string_view::npos) {
    tamu = input.substr(0, at);
    tamur = input.substr(at + separator.size());
  }

  const spme::MemoryRun run = spme::run_in_memory(tamu, tamur);

  if (run.status == 0) {
    require(run.diagnostic.empty(), "a complete run says nothing");
  } else {
    require(run.status == 1, "a failed run ends with status 1");
    require(starts_with(run.diagnostic, "spme: tamu.dat:") || starts_with(run.diagnostic, "spme: tamur.dat:"),
            "a failed run in memory names the deck that failed");
    require(run.diagnostic.find('\n') == run.diagnostic.size() - 1, "a failed run says one line");
  }
  for_each_record(run.povel1, [](std::string_view record) {
    require(record.size() <= widest_record, "no pass-one record is wider than 72 columns");
  });
  for_each_record(run.povel2, [](std::string_view record) {
    require(record.size() == widest_record, "every pass-two record is a 72-column listing record");
  });
  return 0;
}
