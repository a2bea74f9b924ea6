/*
 * Holds the usage lines and help pages of the commands as constant text and hands them out as
 * string views. A command's help is its usage line followed by its page. For deck and compute, the
 * basis notation follows as well, and the program's closing text includes it too, so that notation
 * is written in one place. Texts made of several pieces are joined on the first call into a
 * function-local static string, so the joining happens once and every returned view stays valid
 * until the program ends. The single-piece texts are returned as the constants themselves.
 */
#include "commands/usage.hpp"

#include <initializer_list>
#include <string>

#include "core/version.hpp"

namespace spme {
namespace {

// The basis notation, described once for spme --help and the pages of deck
// and compute.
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

// Each usage text holds the usage line alone and ends in a newline, so it can be printed by itself
// or serve as the first piece of the command's help.
constexpr std::string_view check_usage_text = "usage: spme check [DIR]\n";

// Every page opens with a newline right after R"(, so joining it after check_usage_text leaves one
// blank line between the usage line and the page's first paragraph.
constexpr std::string_view check_page = R"(
Reads the decks tamu.dat and tamur.dat of DIR as the batch run reads them,
writes no file, and prints one line per finding on standard output, in file
and record order:
    FILE:RECORD: columns A-B: severity: message
The record and the columns are left out when a finding concerns a whole
file, record or set. Each deck is checked on its own, so that an error in
one does not hide the findings of the other.

    DIR              the directory of the decks (default: the current
                     directory)

Errors are what would end the run, in the run's own words: a missing file,
a missing record, a malformed field. Warnings are what the run accepts
without a word:
  - an orbit that is not a physical state (n < 1, l < 0, jh other than l or
    l + 1, mh outside 1 - jh .. jh)
  - a shell listed with mh increasing, whose Jx and Jy elements are then
    never stored
  - an orbit repeated within a set
  - a set mixing orbits of both parities, whose quadrupole (or r-squared)
    elements between them come from the truncated odd radial sum
  - an operator with more non-negligible elements than earlier listing
    files could hold (400 per operator in pass one, 500 in pass two)
  - values the run writes as asterisks (record counters past 99, l or jh of
    10 or more in the echo, projections or orbit values too wide for their
    fields)
  - records after the last one the run reads

Exit status:
    0  nothing to report
    1  an error among the findings, or a usage error
    2  warnings only

Example:
    spme check runs/sd               # check the decks of runs/sd
)";

// The options listed here are the ones parse_show_options in show_command.cpp accepts. Nothing
// links the two, so an option added or renamed there needs this line and show_page changed by
// hand.
constexpr std::string_view show_usage_text =
    "usage: spme show [DIR] [--set S] [--op LABEL] [--format table|csv|json] [--svg FILE]\n";

// Two statements here match checks in show_command.cpp: --set takes 1 to 4, the bounds given to
// parse_int_option there, and --svg needs --set and --op, the rule parse_show_options enforces
// after parsing.
constexpr std::string_view show_page = R"(
Reads the decks and the listing files of DIR back into per-set,
per-operator matrices and prints them. The listing files are checked record
by record (counters, final records, fill entries, labels, order of
sections); a malformed listing is a read error. Orbits are named in physics
notation: the radial number from 0, the letter of l, j and m, as in
0d5/2 m=3/2.

    DIR              the directory of the decks and listing files (default:
                     the current directory)
    --set S          only orbit set S (1 to 4) of each deck
    --op LABEL       only operator LABEL: Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ (pass
                     one) or R (pass two), in any case (jx is JX); only
                     the files of that pass are read
    --format table   per set and operator the dense lower triangle with the
                     orbits as row and column headers; elements not listed
                     show as 0 (default)
    --format csv     a header line, then one line set,operator,row,column,
                     value,row_label,column_label per listed element (the
                     labels name the orbits of row and column)
    --format json    one document with the files, orbits and listed elements
                     of each pass; values that are not finite are the
                     strings "NaN", "Infinity" and "-Infinity"
    --svg FILE       writes an SVG heat map of one operator of one set to
                     FILE instead of printing: one cell per listed element
                     on a signed colour scale (blue negative, red positive,
                     grey NaN), the orbits on the axes; needs --set and --op

Options take their value as the next argument or after an equals sign, as
in --format=csv.

Exit status:
    0  the matrices printed or the heat map written
    1  a file could not be read or written, or a usage error

Examples:
    spme show --set 1 --op JX        # the Jx matrix of set 1
    spme show --format csv > elements.csv
    spme show --set 2 --op Y0 --svg y0.svg
)";

// The bar between --rel and --digits marks the two tolerances as alternatives; this file only
// states that, and nothing here parses the options.
constexpr std::string_view diff_usage_text = "usage: spme diff A B [--rel X | --digits K]\n";

// diff's exit statuses differ from those of the other commands: 2 covers unreadable input and
// usage errors. closing_after_bases repeats this as the one exception ("diff: 2"), so a change to
// either text needs the other kept in step.
constexpr std::string_view diff_page = R"(
Compares two runs element by element (set, operator, row, column, value):
two directories, whose povel1.dat and povel2.dat are each read with their
directory's decks (whose orbits are compared too), or two listing files of
one pass, read without decks: the pass is told from the file, the orbit
counts of pass one from its orbit echo, and the R listings of pass two are
taken as those of sets 1, 2, ... in file order.

Or compares two outputs of spme compute, of one format or two: a CSV file
(read with its basis companion, x.basis.csv beside x.csv), a Matrix Market
directory (with its basis.csv) or an HDF5 file (when the build has HDF5);
the JSON output is not read. Both must hold the same basis and conventions
(per set the same orbits in the same order; the same scheme, radial phase,
convention and oscillator length), or one line says how they differ, as in
    set 1 has 30 orbits in A and 40 in B
Elements are matched by set, operator, component mu, row and column; the
values (legacy or exact) may differ, as when comparing --values legacy with
exact or the outputs of two versions of spme.

Prints one line per element that differs or is listed on one side only,
    povel1.dat: set 2 Y0 (3,1): 0.504627 vs 0.504628
then per operator the elements compared, equal, of the same value in other
bytes (such as -0.000000E+00 and 0.000000E+00, shown but no difference),
within one unit of the last printed digit (1e-6 of the power of ten of the
mantissa 0.dddddd; in the outputs of compute, written at full precision,
one unit in the last place of the double), further apart, and listed only
in A or only in B (an element left out on one side counts as a
difference).

    A B              two directories, two listing files of one pass, or
                     two outputs of compute
    --digits K       tolerates differences of up to K units of the last
                     printed digit
    --rel X          tolerates differences with |a-b| <= X*max(|a|,|b|)
Tolerated differences are counted but not shown; give one of the two.

Exit status:
    0  no difference beyond the tolerance
    1  differences
    2  a listing, deck or output missing, unreadable or malformed (with the
       reader's diagnostic), listings of two passes, outputs of other bases
       or conventions, operands of two kinds, or a usage error

Examples:
    spme diff old new                # compare two runs
    spme diff --digits 1 old/povel1.dat new/povel1.dat
    spme diff legacy.csv exact.h5 --rel 1e-9
)";

// The ellipsis marks a repeatable operand. run_page gives the current directory as the default
// when none is listed.
constexpr std::string_view run_usage_text = "usage: spme run [--jobs N] [DIR...]\n";

// The order of output and the naming of directories in error lines described here are the
// behaviour declared for run_in_dirs and attribute_to_dir in run_dirs.hpp: results are reported in
// the order of the directories whatever --jobs is. The example's glob is expanded by the shell
// before spme sees it.
constexpr std::string_view run_page = R"(
Runs both passes in each DIR exactly as spme started there without
arguments, each in a child process of its own: one after the other, or up
to N at a time with --jobs N, with the same listing files and the same
messages, printed in the order of the directories. Two names of one
directory never run at the same time. Every line a run writes on the error
stream names its directory (spme: runs/b/tamu.dat:3: ...); a failure in one
directory does not stop the others, and when more than one was given a last
line names those that failed.

    DIR...           the directories to run in (default: the current
                     directory)
    --jobs N, -j N   up to N runs at a time, 1 to 256 (default 1)

Exit status:
    0  every run completed
    1  at least one run failed, or a usage error

Example:
    spme run --jobs 2 runs/*         # run every folder under runs
)";

// The usage spreads over two lines, the second indented to sit under the first's operands. The
// outer group with ... means one or more bases may be given, each followed by its own --value
// options.
constexpr std::string_view deck_usage_text =
    "usage: spme deck ((BASIS | --file PATH) [--value SHELLS=X]...)... [--projections positive|all]\n"
    "                 [--phase] [--spin-extent] [--dir DIR] [--force]\n";

// The page ends with the heading Bases and a newline, and deck_help appends bases_text right after
// it, so the notation appears indented under that heading. Removing the heading or reordering the
// pieces in deck_help breaks that layout.
constexpr std::string_view deck_page = R"(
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

Exit status:
    0  both decks written
    1  a basis, an option value or a target refused (one diagnostic line;
       nothing is written), or a usage error

Examples (the shipped examples/p_shell and examples/sd_shell):
    spme deck 0p --value 0p3/2=-18.5 --value 0p1/2=-15.25 \
              0p --value 0p3/2=-14.75 --value 0p1/2=-11.5
    spme deck --phase 0d5/2,1s1/2,0d3/2 --value 0d5/2=-3.9257 \
              --value 1s=-3.2079 --value 0d3/2=1.6497 \
              0d5/2,1s1/2,0d3/2 --value 0d5/2=-3.1 --value 1s=-2.45 \
              --value 0d3/2=2.3

Bases
)";

// This usage is five lines long. compute_synopsis gives a one-line form of the same three operand
// choices, with every option folded into [OPTIONS].
constexpr std::string_view compute_usage_text =
    "usage: spme compute (BASIS... | --file FILE... | --deck DIR) [--projections positive|all]\n"
    "         [--phase] [--spin-extent] [--ops LIST] [--threshold X] [--threads N]\n"
    "         [--output PATH [--force]] [--format csv|json|mtx|hdf5 [--deflate K]]\n"
    "         [--values exact|legacy] [--scheme half|m|j] [--radial-phase origin|infinity]\n"
    "         [--convention edmonds|clebsch] [--length B]\n";

// The page ends in the same Bases heading as deck_page, and compute_help follows it with
// bases_text. Its defaults, ranges and exit statuses are stated here only as prose, so each must
// be changed by hand when the behaviour it describes changes.
constexpr std::string_view compute_page = R"(
Computes single-particle elements: of the standard one-body operators named
by --ops in the full m-scheme or as reduced j-scheme elements (conventions:
docs/conventions.md), or of the batch run's Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ
and R between the orbits of each set, with the states, signs and flags of the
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
                      (default) or every m (the default of the m-scheme;
                      refused with the batch run's operators, made for
                      m > 0 only)
  --deck DIR          the four sets and header flags of DIR/tamu.dat for the
                      ten pass-one operators and of DIR/tamur.dat for R,
                      read exactly as the batch run reads them
  --phase             Y* and R carry (-1)^(n_row + n_column) (the decks'
                      phase flag; not with --deck)
  --spin-extent       leave out SY and SZ (the decks' spin-extent flag 1;
                      not with --deck); --ops naming SY or SZ with it, or
                      with a deck whose flag is 1, is refused

What to compute:
  --ops LIST          operators, e.g. Y0,JX,R (default: the batch run's
                      eleven), or standard operators, e.g. r^2Y_2,J,l.s:
                      Y_L C_L r^KY_L r^KC_L r^K (K, L 0..12), p^2 N H,
                      J L S (mu = -1, 0, +1), Jx iJy Jz J+ J- (and of L,
                      S), J^2 L^2 S^2 l.s (docs/conventions.md); a name
                      in another case is taken where it names one operator
                      only (y2 is Y2, jz is Jz), refused where case decides
                      (jx: JX or Jx)
  --scheme half|m|j   half: the batch run's operators in its m > 0
                      half-basis (the default without standard names);
                      m: every state |n l j m>, every m from j down to -j
                      unless --projections positive, full matrices of each
                      component (the default with standard names);
                      j: one orbital |n l j> per shell, reduced elements
  --radial-phase origin|infinity
                      radial functions positive near the origin (default)
                      or at large r: (-1)^(n + n') on every element
  --convention edmonds|clebsch
                      j-scheme: <j m|T_lm|j' m'> = (-1)^(j-m) (j l j';
                      -m mu m') <j||T||j'> (default), or = <j' m' l mu|j m>
                      <j||T||j'>, Edmonds' element over sqrt(2j+1)
  --length B          oscillator length B in fm (default 1): an element of
                      r^K scaled by B^K, of p^2 by B^-2, exactly
  --threshold X       keep elements of magnitude X or more, for every
                      operator (default 1e-10, and 1e-7 for R, as the batch
                      run; 0 for the standard operators); 0 keeps every
                      element that is not zero
  --threads N         threads of the pair loop, 1 to 1024 (default: every
                      core, or OMP_NUM_THREADS up to 1024); no more are
                      started than there are blocks of 16 rows (a set below
                      1024 orbits runs on one); the output does not depend
                      on it
  --values exact      the exact values (default): exact Clebsch-Gordan
                      coefficients and Gamma values, the true pi, no Y* or R
                      element between orbits of opposite parity, each value
                      correctly rounded to the nearest double, exact zeros
                      left out; refuses orbits that are not physical states
  --values legacy     the batch run's arithmetic, bit for bit; refuses
                      physical orbits with N = 2(n-1) + l above 98 or
                      j above 61/2, beyond which values lose 12 digits

Output:
  --output PATH, -o PATH
                      the file to write (default "-": standard output, for
                      csv and json); written beside PATH and renamed when
                      complete. An existing PATH (or basis companion) is
                      refused; a stream (a pipe, a device) is written.
                      Without --format, the name says the format: .csv,
                      .json, .h5 or .hdf5 (in any case), and a name ending
                      in / is a directory of Matrix Market files; any other
                      name gets csv. A name that says another format than
                      --format is refused
  --force             replace an existing PATH; a deck or basis file that
                      this run reads is never replaced
  --format csv        set,operator,row,column,value lines under that header
                      (the first five columns of spme show --format csv;
                      the standard operators:
                      set,operator,mu,row,column,value); with --output PATH the
                      basis goes to PATH with a final .csv replaced by
                      .basis.csv, or with .basis.csv appended to any other
                      name (x.csv: x.basis.csv, x.txt: x.txt.basis.csv):
                      set,source,index,n,l,jh,mh,label,projection
                      (none beside a stream such as a pipe)
  --format json       one document: values, passes (deck), sets with their
                      orbits (n, l, jh, mh, label, projection) and operators
                      with threshold and [row, column, value] triples
  --format mtx        Matrix Market files, one per set and operator, into
                      the directory PATH (or name it PATH/)
  --format hdf5       one HDF5 file PATH (when the build has HDF5); each
                      operator's row, column and value datasets are written
                      in chunks as they grow
  --deflate K         HDF5 only: compress every dataset with the library's
                      deflate filter at level K (1 to 9; default: none)

The output is written while the elements are computed: memory holds a few
blocks of rows, whatever the size of the output. An operator that cannot be
written yet (in CSV every operator after a set's first, in JSON and Matrix
Market every one, in HDF5 none) waits in memory, 32 MiB for the whole output,
and beyond that in unnamed scratch files beside the output, which vanish
however the run ends. When a bound on the output's size found without
counting exceeds the free space of its file system, the pairs are counted,
and a run whose output would not fit is refused with both figures before any
work. SIGINT, SIGTERM or SIGHUP removes the unfinished output and ends the
run with status 130, 143 or 129.

With --deck, the sets of tamu.dat (Y0..SZ) and of tamur.dat (R) keep their
set numbers 1 to 4; a set number therefore names the tamu.dat set for the
pass-one operators and the tamur.dat set for R.
When the error stream is a terminal and the work takes more than a second,
a progress line shows there.

Exit status:
    0  the elements written
    1  a basis, a deck or the output could not be used (one diagnostic line;
       no output file is left behind), or a usage error
    129, 130, 143  stopped by SIGHUP, SIGINT or SIGTERM (one line; the
       unfinished output removed)

Examples:
    spme compute --deck runs/sd --output sd.csv      # also sd.basis.csv
    spme compute "N<=4" -o n4.json                   # JSON, by its name
    spme compute 1s0d --ops r^2Y_2,J -o sd/          # m-scheme, Matrix Market
    spme compute "N<=4" --scheme j --ops r^2Y_2,L,S --convention clebsch
    spme compute --values legacy --ops JX,JY 0f7/2 --threshold 0

Bases
)";

// Returned as it stands by program_description. Unlike the help pages, it is joined with neither a
// usage line nor bases_text.
constexpr std::string_view description = R"(
Single-particle matrix elements in a spherical harmonic-oscillator basis.

spme with no arguments runs both passes in the current directory: it reads
the deck tamu.dat and writes povel1.dat (quadrupole components Y0 Y1 Y3 Y2
Y4, angular momentum JX JY, spin SX SY SZ), then reads tamur.dat and writes
povel2.dat (r-squared, R). An argument list that none of the commands
below claims is a usage error: it prints the usage on the error stream,
exits with 1 and touches no file.

Commands (spme COMMAND --help, or -h, prints the page of one: what it does,
its operands and options, its exit statuses and examples):
)";

// The first of the three pieces program_closing joins. It ends with the line that introduces the
// notation, and bases_text follows directly with its own four-space indent.
constexpr std::string_view closing_before_bases = R"(
Bases
    The commands that take a basis read it in one notation:
)";

// The leading newline leaves a blank line between the last line of bases_text and the Exit status
// heading once program_closing joins the three pieces.
constexpr std::string_view closing_after_bases = R"(
Exit status:
    spme without arguments exits with 0 when both passes ran to the end, 1
    when a read or write failed; each command's page gives its statuses. A
    usage error (an unknown command or option, a missing or extra argument)
    prints the problem and the usage on the error stream and exits with 1
    (diff: 2).
)";

// The pieces joined once.
std::string joined(std::initializer_list<std::string_view> pieces) {
  // Pieces are appended in the order given with nothing between them, so each piece must carry its
  // own newlines; an empty list gives an empty string.
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace

// The constant refers to a string literal with static storage, so the view stays valid for the
// whole run without any joining or copying.
std::string_view check_usage() { return check_usage_text; }

std::string_view check_help() {
  // A function-local static is initialised once, on the first call; C++ guarantees that concurrent
  // first calls still initialise it exactly once, and every later call returns a view of the same
  // string.
  static const std::string text = joined({check_usage_text, check_page});
  return text;
}

std::string_view show_usage() { return show_usage_text; }

std::string_view show_help() {
  // Same pattern as check_help: the usage line, then the page, joined on the first call and kept.
  static const std::string text = joined({show_usage_text, show_page});
  return text;
}

std::string_view diff_usage() { return diff_usage_text; }

std::string_view diff_help() {
  // Joined once like the other helps; the text has no basis notation because diff reads
  // directories, listings and outputs, not bases.
  static const std::string text = joined({diff_usage_text, diff_page});
  return text;
}

std::string_view run_usage() { return run_usage_text; }

std::string_view run_help() {
  // The usage line and the page only, joined on the first call.
  static const std::string text = joined({run_usage_text, run_page});
  return text;
}

std::string_view deck_usage() { return deck_usage_text; }

std::string_view deck_help() {
  // One of the two help texts built from three pieces: bases_text follows deck_page, whose last
  // line is the Bases heading.
  static const std::string text = joined({deck_usage_text, deck_page, bases_text});
  return text;
}

std::string_view compute_usage() { return compute_usage_text; }

std::string_view compute_help() {
  // Joined in the same order as deck_help, so both commands print the identical basis notation
  // after their own page.
  static const std::string text = joined({compute_usage_text, compute_page, bases_text});
  return text;
}

// The literal has static storage, so the returned view never dangles. It lists the same three
// operand choices as compute_usage_text, but nothing checks the two against each other.
std::string_view compute_synopsis() { return "spme compute (BASIS... | --file FILE... | --deck DIR) [OPTIONS]\n"; }

// No joining is needed, so the constant is returned directly rather than through a static string.
std::string_view program_description() { return description; }

std::string_view program_closing() {
  // bases_text sits between two pieces, so the overall help prints the notation under its own
  // heading as well as on the deck and compute pages.
  static const std::string text = joined({closing_before_bases, bases_text, closing_after_bases});
  return text;
}

std::string_view version_text() {
  // Joined on the first call and kept: the text is "spme ", then spme_version, then a newline.
  static const std::string text = std::string("spme ").append(spme_version).append("\n");
  return text;
}

}  // namespace spme
