#include "batch/run.hpp"

#include <sstream>

#include "pass_one/paqq.hpp"
#include "pass_two/r2mat.hpp"
#include "records/record_error.hpp"
#include "records/units.hpp"

namespace spme {
namespace {

// The order of the run. A deck is opened before its listing file, so a deck
// that cannot be read leaves the listing file untouched.
template <class OpenInput, class OpenOutput>
int run_passes(std::ostream& diagnostics, OpenInput open_input, OpenOutput open_output) {
  UnitTable& table = units();
  try {
    table.open_input(1, open_input("tamu.dat"));
    table.open_output(2, open_output("povel1.dat"));
    paqq();
    table.close(1);
    table.close(2);

    table.open_input(1, open_input("tamur.dat"));
    table.open_output(3, open_output("povel2.dat"));
    r2mat();
    table.close(1);
    table.close(3);
    return 0;
  } catch (const RecordError& failure) {
    diagnostics << "spme: " << failure.what() << '\n';
    // Every record written before the failure stays in its file.
    const std::string also = table.close_all();
    if (!also.empty()) diagnostics << "spme: " << also << '\n';
    return 1;
  } catch (const std::exception& failure) {
    diagnostics << "spme: internal error: " << failure.what() << '\n';
    table.close_all();
    return 1;
  }
}

}  // namespace

int run(std::ostream& diagnostics) {
  return run_passes(
      diagnostics, [](const char* name) { return InputUnit::open_file(name); },
      [](const char* name) { return OutputUnit::open_file(name); });
}

MemoryRun run_in_memory(std::string_view tamu, std::string_view tamur) {
  MemoryRun result;
  std::ostringstream diagnostics;
  result.status = run_passes(
      diagnostics,
      [&](std::string_view name) {
        return InputUnit::from_memory(std::string(name), name == "tamu.dat" ? tamu : tamur);
      },
      [&](std::string_view name) {
        return OutputUnit::to_memory(std::string(name), name == "povel1.dat" ? result.povel1 : result.povel2);
      });
  result.diagnostic = diagnostics.str();
  return result;
}

}  // namespace spme
