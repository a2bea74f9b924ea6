#include "commands/usage.hpp"

#ifndef SPME_VERSION
#error "SPME_VERSION must name the project version"
#endif

namespace spme {

std::string_view usage_text() {
  return R"(usage: spme
       spme check [DIR]
       spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]
       spme --help | --version

Single-particle matrix elements in a spherical harmonic-oscillator basis.

spme with no arguments runs both passes in the current directory: it reads
the deck tamu.dat and writes povel1.dat (quadrupole components Y0 Y1 Y3 Y2
Y4, angular momentum JX JY, spin SX SY SZ), then reads tamur.dat and writes
povel2.dat (r-squared, R). Any argument list other than the ones above is
ignored and the run takes place as without arguments.

spme check [DIR]
    Reads tamu.dat and tamur.dat of DIR (default: the current directory)
    as the run does, writes no file, and prints one line per finding:
        FILE:RECORD: columns A-B: severity: message
    Errors are what would end the run (missing file, missing record,
    malformed field). Warnings are what the run accepts without a word:
    orbits that are not physical states, shells listed with mh increasing
    (their Jx/Jy elements are never stored), repeated orbits, sets mixing
    both parities, operators with more non-negligible elements than earlier
    listing files could hold (400 per operator in pass one, 500 in pass
    two), values written as asterisks, records the run never reads.

spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]
    Reads the decks and listing files of DIR back into matrices and prints
    them: a dense lower-triangle table per set and operator (default), CSV
    lines set,operator,row,column,value, or JSON, where values that are not
    finite are the strings "NaN", "Infinity", "-Infinity". --set S (1 to 4)
    and --op LABEL (Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R) narrow the output.
    --svg FILE writes a heat map of one operator of one set instead; it
    needs --set and --op. A malformed listing file is a read error.

Exit status:
    run:   0 complete, 1 a read or write failed
    check: 0 nothing to report, 1 an error, 2 warnings only
    show:  0 printed, 1 a file could not be read or written
    A usage error of check or show (an unknown option, a missing or extra
    argument) prints the usage line on the error stream and exits with 1.
)";
}

std::string_view check_usage() { return "usage: spme check [DIR]\n"; }

std::string_view show_usage() {
  return "usage: spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]\n";
}

std::string_view version_text() { return "spme " SPME_VERSION "\n"; }

}  // namespace spme
