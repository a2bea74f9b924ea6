#include "commands/usage.hpp"

#include <initializer_list>
#include <string>

#include "core/version.hpp"

namespace spme {
namespace {

// The basis notation, described once for the full help and spme deck --help.
constexpr std::string_view bases_text = R"(    BASIS   shells set apart by blanks or commas, or run together:
            0s1/2 0p3/2 0p1/2, 1s0d, "0d5/2 1s1/2 0d3/2", 0d5/2,1s1/2.
            A shell is its radial number counted from 0, its letter
            (s p d f g h i k l m n o q r t u v w x y z for l = 0 to 20,
            without j) and j; without j it means both, j = l + 1/2 first
            (0p = 0p3/2 0p1/2). N=K is the oscillator shell K = 2(n-1) + l
            with n from 1, N<=K those from 0 to K; inside one, l decreasing
            and j = l + 1/2 first (N=2 = 0d5/2 0d3/2 1s1/2). Numbers run
            up to 100.
    Order   the shells as given; inside a shell mh decreasing (m from j
            down), the order that keeps every Jx/Jy element.
    --projections positive|all
            m > 0 only, the half of each shell that the decks hold
            (default), or every m from j down to -j.
    Basis file (--file PATH)
            one orbit per line: the deck's four integers n l jh mh (n from
            1, jh = j + 1/2, mh = m + 1/2), or a label as spme show prints
            it, 0d5/2 m=3/2 (n from 0); either may be followed by the
            orbit's value. Blank lines and everything from # on are
            ignored; --projections does not apply. A file without orbits
            is an empty set.
    Refused, with the place and the orbit: an orbit that is not a
            physical state (n < 1, l < 0, jh other than l or l + 1, mh
            outside 1 - jh .. jh), an orbit given twice, a shell listed
            with mh increasing.
)";

constexpr std::string_view usage_before_bases = R"(usage: spme
       spme check [DIR]
       spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]
       spme diff A B [--rel X | --digits K]
       spme run [--jobs N] [DIR...]
       spme deck ((BASIS | --file PATH) [--value SHELLS=X]...)... [--projections positive|all]
                 [--phase] [--spin-extent] [--dir DIR] [--force]
       spme compute (BASIS... | --file FILE... | --deck DIR) [OPTIONS]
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

spme compute (BASIS... | --file FILE... | --deck DIR) [OPTIONS]
    Computes the elements of Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R for bases of
    any size, exactly and correctly rounded (or with the batch run's
    values: --values legacy), and writes them at full precision. See
    spme compute --help.

spme deck BASIS... [options]
    Writes tamu.dat and tamur.dat for one to four bases, one per set, in
    the order given: each operand is one set's basis in the notation
    below, each --file PATH one set's basis file. The orbits of every
    set are validated (see Bases); more than 99 orbits in a set, or a
    quantum number or orbit value too wide for its deck field, is refused
    (spme compute takes such bases). Options: see spme deck --help.

Bases
    The commands that take a basis read it in one notation:
)";

constexpr std::string_view usage_after_bases = R"(
Exit status:
    run:   0 complete, 1 a read or write failed
    check: 0 nothing to report, 1 an error, 2 warnings only
    show:  0 printed, 1 a file could not be read or written
    diff:  0 no difference, 1 differences, 2 a listing or deck missing,
           unreadable or malformed, or a usage error
    run DIR...: 0 every run complete, 1 at least one failed
    deck:  0 written, 1 a basis, an option or a file was refused
    compute: 0 written, 1 a basis, deck or output could not be used (an
           existing output without --force, or an input of the run)
    A usage error (an unknown command or option, a missing or extra
    argument) prints the usage line on the error stream and exits with 1
    (diff: 2).
)";

constexpr std::string_view deck_help_before_bases =
    R"(usage: spme deck ((BASIS | --file PATH) [--value SHELLS=X]...)... [--projections positive|all]
                 [--phase] [--spin-extent] [--dir DIR] [--force]

Writes the decks tamu.dat and tamur.dat of the batch run for one to four
bases, one per set in the order given (the other sets are empty).

    BASIS            one set's basis in the notation below
    --file PATH      one set's basis from a basis file
    --value SHELLS=X the orbit value X (0.0 unless given) for the orbits of
                     SHELLS in the set given just before: shells in the
                     notation (0p3/2=-18.5, 1s=-3.2, N=1=2.5) or one orbit
                     ("0d5/2 m=3/2=1.25"); later values win, also over a
                     basis file's own. Values have at most five decimals.
    --projections positive|all
                     m > 0 only (default) or every m, for every BASIS
    --phase          the phase flag 1, in both decks
    --spin-extent    the spin-extent flag 1: SY and SZ are left out
    --dir DIR        write into DIR (default: the current directory)
    --force          replace existing decks (otherwise refused)

Both decks are written whole or not at all. A set of more than 99 orbits,
a quantum number outside -9..99 or a value that F10.5 cannot hold exactly
is refused: spme compute takes such bases.

Examples (the shipped examples/p_shell and examples/sd_shell):
    spme deck 0p --value 0p3/2=-18.5 --value 0p1/2=-15.25 \
              0p --value 0p3/2=-14.75 --value 0p1/2=-11.5
    spme deck --phase 0d5/2,1s1/2,0d3/2 --value 0d5/2=-3.9257 \
              --value 1s=-3.2079 --value 0d3/2=1.6497 \
              0d5/2,1s1/2,0d3/2 --value 0d5/2=-3.1 --value 1s=-2.45 \
              --value 0d3/2=2.3

Bases
)";

// The pieces joined once.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace

std::string_view usage_text() {
  static const std::string text = joined({usage_before_bases, bases_text, usage_after_bases});
  return text;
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

std::string_view deck_usage() {
  return "usage: spme deck ((BASIS | --file PATH) [--value SHELLS=X]...)... [--projections positive|all]\n"
         "                 [--phase] [--spin-extent] [--dir DIR] [--force]\n";
}

std::string_view deck_help() {
  static const std::string text = joined({deck_help_before_bases, bases_text});
  return text;
}

std::string_view compute_usage() {
  return "usage: spme compute (BASIS... | --file FILE... | --deck DIR) [--projections positive|all]\n"
         "         [--phase] [--spin-extent] [--ops LIST] [--threshold X] [--threads N]\n"
         "         [--output PATH [--force]] [--format csv|json|mtx|hdf5]\n"
         "         [--values exact|legacy]\n";
}

std::string_view compute_help() {
  static const std::string text =
      joined({R"(usage: spme compute (BASIS... | --file FILE... | --deck DIR) [--projections positive|all]
         [--phase] [--spin-extent] [--ops LIST] [--threshold X] [--threads N]
         [--output PATH [--force]] [--format csv|json|mtx|hdf5]
         [--values exact|legacy]

Computes the single-particle elements of Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ and R
between the orbits of each set, with the states, signs and flags of the
batch run, for sets of any size (by default the exact values, each correctly
rounded to double), and writes every element of the lower
triangle (row >= column, rows and columns counted from 1) whose magnitude
reaches the threshold, as the shortest decimal that reads back as the same
double.

The sets:
  BASIS               one set per operand, in the basis notation below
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
  --spin-extent       leave out SY and SZ (the decks' spin-extent flag 1;
                      not with --deck); --ops naming SY or SZ with it, or
                      with a deck whose flag is 1, is refused

What to compute:
  --ops LIST          operators, e.g. Y0,JX,R (default: all eleven)
  --threshold X       keep elements of magnitude X or more, for every
                      operator (default 1e-10, and 1e-7 for R, as the batch
                      run); 0 keeps every element that is not zero
  --threads N         threads of the pair loop, 1 to 1024 (default: every
                      core); no more are started than there are blocks of
                      16 rows (a set below 1024 orbits runs on one); the
                      output does not depend on it
  --values exact      the exact values (default): exact Clebsch-Gordan
                      coefficients and Gamma values, the true pi, no Y* or R
                      element between orbits of opposite parity, each value
                      correctly rounded to the nearest double, exact zeros
                      left out; refuses orbits that are not physical states
  --values legacy     the batch run's arithmetic, bit for bit; refuses
                      physical orbits with N = 2(n-1) + l above 98 or
                      j above 61/2, beyond which values lose 12 digits

Output:
  --output PATH       the file to write (default "-": standard output, for
                      csv and json); written beside PATH and renamed when
                      complete. An existing PATH (or basis companion) is
                      refused; a stream (a pipe, a device) is written
  --force             replace an existing PATH; a deck or basis file that
                      this run reads is never replaced
  --format csv        set,operator,row,column,value lines under that header
                      (as spme show --format csv); with --output PATH the
                      basis goes to PATH with .csv replaced by .basis.csv:
                      set,source,index,n,l,jh,mh,label,projection
                      (none beside a stream such as a pipe)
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

Bases
)",
              bases_text});
  return text;
}

std::string_view version_text() {
  static const std::string text = std::string("spme ").append(spme_version).append("\n");
  return text;
}

}  // namespace spme
