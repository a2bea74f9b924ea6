// The orbit records of both decks, "(7(2X,4I2))": n, l, jh, mh of up to 99
// orbits, seven to a record.
#include "read_records_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr spme::fuzzing::ReadTarget target{"(7(2X,4I2))", false, 28, 2, 4 * 99};
  return spme::fuzzing::fuzz_read_records(target, data, size);
}
