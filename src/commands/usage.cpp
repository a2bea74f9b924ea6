#include "commands/usage.hpp"

#ifndef SPME_VERSION
#error "SPME_VERSION must name the project version"
#endif

namespace spme {

std::string_view usage_text() {
  return R"(usage: spme
       spme check [DIR]
       spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]
       spme diff A B [--rel X | --digits K]
       spme run [--jobs N] [DIR...]
       spme --help | --version

Single-particle matrix elements in a spherical harmonic-oscillator basis.

spme with no arguments runs both passes in the current directory: it reads
the deck tamu.dat and writes povel1.dat (quadrupole components Y0 Y1 Y3 Y2
Y4, angular momentum JX JY, spin SX SY SZ), then reads tamur.dat and writes
povel2.dat (r-squared, R). An argument list that none of the commands
below claims is a usage error: it prints the usage on the error stream,
exits with 1 and touches no file.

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

spme diff A B [--rel X | --digits K]
    Compares listings element by element (set, operator, row, column,
    value): of two directories (povel1.dat and povel2.dat, sets and orbits
    from each directory's decks) or of two listing files of one pass (sets
    from the file alone: pass one by its orbit echo, pass two by the order
    of its R listings). One line per element that differs or is in one
    only, e.g.
        povel1.dat: set 2 Y0 (3,1): 0.504627 vs 0.504628
    then per operator: compared, equal, same value in other bytes (such as
    -0.000000E+00 and 0.000000E+00), within one unit of the last printed
    digit, more, only in A, only in B. --digits K tolerates differences of
    up to K units of the last printed digit, --rel X relative differences
    |a-b| <= X*max(|a|,|b|); tolerated differences are counted, not shown.

spme run [--jobs N] [DIR...]
    Runs both passes in each DIR (default: the current directory) as if
    spme were started there without arguments, one after the other or N
    at a time (--jobs N); the listing files are the same either way. A
    diagnostic names its DIR (spme: DIR/tamu.dat:3: ...); a failure in one
    DIR does not stop the others.

Exit status:
    run:   0 complete, 1 a read or write failed
    check: 0 nothing to report, 1 an error, 2 warnings only
    show:  0 printed, 1 a file could not be read or written
    diff:  0 no difference, 1 differences, 2 a listing or deck missing,
           unreadable or malformed, or a usage error
    run DIR...: 0 every run complete, 1 at least one failed
    A usage error (an unknown command or option, a missing or extra
    argument) prints the usage line on the error stream and exits with 1
    (diff: 2).
)";
}

std::string_view check_usage() { return "usage: spme check [DIR]\n"; }

std::string_view show_usage() {
  return "usage: spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]\n";
}

std::string_view synopsis_text() {
  const std::string_view text = usage_text();
  return text.substr(0, text.find("\n\n") + 1);
}

std::string_view diff_usage() { return "usage: spme diff A B [--rel X | --digits K]\n"; }

std::string_view run_usage() { return "usage: spme run [--jobs N] [DIR...]\n"; }

std::string_view version_text() { return "spme " SPME_VERSION "\n"; }

}  // namespace spme
