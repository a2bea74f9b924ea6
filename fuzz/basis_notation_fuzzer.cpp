// The basis notation and basis-file lines on arbitrary bytes. The first
// byte picks the reader (notation with positive or all projections, or one
// basis file); the rest is the text. Promises: a refusal is one BasisError
// whose one-line message points at a column within the text; an accepted
// basis keeps every rule (physical orbits, none twice, mh decreasing within
// each shell), and with positive projections every m is positive.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "basis/basis.hpp"
#include "basis/validation.hpp"
#include "check.hpp"

namespace {

using spme::fuzzing::require;

void check_refusal(const spme::BasisError& error, std::size_t size) {
  const std::string what = error.what();
  require(what.find('\n') == std::string::npos, "a basis diagnostic is one line");
  require(error.column() >= 0 && static_cast<std::size_t>(error.column()) <= size + 1,
          "a basis diagnostic points within its text");
}

void check_accepted(const std::vector<spme::Orbit>& orbits) {
  try {
    spme::validate_basis(orbits, "fuzz", [](std::size_t i) { return spme::BasisPlace{static_cast<long>(i) + 1, 0}; });
  } catch (const spme::BasisError&) {
    spme::fuzzing::broken("an accepted basis keeps every rule");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int reader = data[0] % 3;
  if (reader < 2) {
    const auto projections = reader == 0 ? spme::Projections::positive : spme::Projections::all;
    try {
      const std::vector<spme::Orbit> orbits = spme::parse_basis_notation(text, projections);
      check_accepted(orbits);
      if (projections == spme::Projections::positive)
        for (const spme::Orbit& orbit : orbits) require(orbit.mh >= 1, "positive projections give m > 0 only");
    } catch (const spme::BasisError& error) {
      check_refusal(error, text.size());
    }
    return 0;
  }
  // A basis file: written to a scratch file of this process.
  static const std::string path = "/tmp/spme-basis-fuzz-" + std::to_string(::getpid()) + ".txt";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  try {
    check_accepted(spme::read_basis_file(path));
  } catch (const spme::BasisError& error) {
    const std::string what = error.what();
    require(what.find('\n') == std::string::npos, "a basis-file diagnostic is one line");
  }
  return 0;
}
