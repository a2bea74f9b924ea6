// The orbit values of the pass-one deck, "(7F10.5)": one real per orbit,
// seven to a record, five implied decimals.
#include "read_records_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr spme::fuzzing::ReadTarget target{"(7F10.5)", true, 7, 10, 99};
  return spme::fuzzing::fuzz_read_records(target, data, size);
}
