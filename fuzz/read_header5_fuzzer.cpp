// The pass-two deck header, "(5I2)": four set counts and the phase flag.
#include "read_records_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Up to four records' worth, so that reversion to the first item is tried.
  static constexpr spme::fuzzing::ReadTarget target{"(5I2)", false, 5, 2, 20};
  return spme::fuzzing::fuzz_read_records(target, data, size);
}
