// The pass-one deck header, "(6I2)": four set counts, the phase flag and the
// spin-extent flag.
#include "read_records_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr spme::fuzzing::ReadTarget target{"(6I2)", false, 6, 2, 24};
  return spme::fuzzing::fuzz_read_records(target, data, size);
}
