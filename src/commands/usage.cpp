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
       spme compute (SHELLS... | --file FILE... | --deck DIR) [OPTIONS]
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

spme compute (SHELLS... | --file FILE... | --deck DIR) [OPTIONS]
    Computes the elements of Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R for bases of
    any size, with the batch run's values, and writes them at full
    precision. See spme compute --help.

Exit status:
    run:   0 complete, 1 a read or write failed
    check: 0 nothing to report, 1 an error, 2 warnings only
    show:  0 printed, 1 a file could not be read or written
    diff:  0 no difference, 1 differences, 2 a listing or deck missing,
           unreadable or malformed, or a usage error
    run DIR...: 0 every run complete, 1 at least one failed
    compute: 0 written, 1 a basis, deck or output could not be used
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

std::string_view compute_usage() {
  return "usage: spme compute (SHELLS... | --file FILE... | --deck DIR) [--projections positive|all]\n"
         "         [--phase] [--sx-only] [--ops LIST] [--threshold X] [--threads N]\n"
         "         [--output PATH] [--format csv|json|mtx|hdf5] [--values legacy]\n";
}

std::string_view compute_help() {
  return R"(usage: spme compute (SHELLS... | --file FILE... | --deck DIR) [--projections positive|all]
         [--phase] [--sx-only] [--ops LIST] [--threshold X] [--threads N]
         [--output PATH] [--format csv|json|mtx|hdf5] [--values legacy]

Computes the single-particle elements of Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ and R
between the orbits of each set, with the values, signs and flags of the
batch run, for sets of any size, and writes every element of the lower
triangle (row >= column, rows and columns counted from 1) whose magnitude
reaches the threshold, as the shortest decimal that reads back as the same
double.

The sets:
  SHELLS              one set per operand, in the basis notation
                      (e.g. "0p3/2 1s0d" or "N<=2")
  --file FILE         one set from a basis file (repeatable; sets in order)
  --projections positive|all
                      the m of each shell from the notation: m > 0
                      (default) or every m
  --deck DIR          the four sets and header flags of DIR/tamu.dat for the
                      ten pass-one operators and of DIR/tamur.dat for R,
                      read exactly as the batch run reads them
  --phase             Y* and R carry (-1)^(n_row + n_column) (the decks'
                      phase flag; not with --deck)
  --sx-only           leave out SY and SZ (the decks' spin-extent flag; not
                      with --deck)

What to compute:
  --ops LIST          operators, e.g. Y0,JX,R (default: all eleven)
  --threshold X       keep elements of magnitude X or more, for every
                      operator (default 1e-10, and 1e-7 for R, as the batch
                      run); 0 keeps every element that is not zero
  --threads N         threads of the pair loop (default: every core); the
                      output does not depend on it
  --values legacy     the batch run's arithmetic (the only one so far);
                      refuses physical orbits with N = 2(n-1) + l above 98 or
                      j above 61/2, beyond which values lose 12 digits

Output:
  --output PATH       the file to write (default "-": standard output, for
                      csv and json); written beside PATH and renamed when
                      complete
  --format csv        set,operator,row,column,value lines under that header
                      (as spme show --format csv); with --output PATH the
                      basis goes to PATH with .csv replaced by .basis.csv:
                      set,source,index,n,l,jh,mh,label,projection
  --format json       one document: values, passes (deck), sets with their
                      orbits (n, l, jh, mh, label, projection) and operators
                      with threshold and [row, column, value] triples
  --format mtx        Matrix Market files, one per set and operator, into
                      the directory PATH
  --format hdf5       one HDF5 file PATH (when the build has HDF5)

With --deck, the sets of tamu.dat (Y0..SZ) and of tamur.dat (R) keep their
set numbers 1 to 4; a set number therefore names the tamu.dat set for the
pass-one operators and the tamur.dat set for R.
When the error stream is a terminal and the work takes more than a second,
a progress line shows there.
)";
}

std::string_view version_text() { return "spme " SPME_VERSION "\n"; }

}  // namespace spme
