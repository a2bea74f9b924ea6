#!/usr/bin/python3
"""The standard operators in all four output formats against the golden tables.

What it checks
    For the m-scheme basis "N<=2" with every m (--projections all) and the
    j-scheme basis "N<=4", spme compute writes every operator of the golden
    tables tests/data/standard/m_scheme.tsv and j_scheme.tsv (exact values
    from sympy at 50 digits, written by tests/reference/standard_operators.py,
    which shares no code with src/) in csv, json, mtx and hdf5, with both
    radial phases and, in the j-scheme, both conventions wherever the tables
    list them.  Each file is read back with a reader this project did not
    write (csv, json, scipy.io.mmread/mminfo, h5py; standard_output.py) and:

      - every element is, bit for bit, the double nearest to the table's
        exact value, and every table entry of the basis is there;
      - nothing else is written: the tables list every non-zero element of
        these bases, so an element they do not list is an exact zero, which
        spme must leave out (and no written value may be 0);
      - the components are identified: one output per mu = -L..L of a
        tensor of rank L > 0 (and of J, L, S), none for scalars, Cartesian
        and ladder forms, rank-0 tensors (Y_0: its table mu 0 is the plain
        value) or any j-scheme operator; in mtx the file name
        set1_<name without ^>[_mu+-k].mtx, in hdf5 the group
        <name>[_mu+-k] with attributes label and mu;
      - the four formats agree with each other element for element, on the
        same basis in the same order (the order of the notation: shells as
        N, l decreasing, j = l + 1/2 first, m from j down);
      - the run is recorded: scheme, radial phase, convention (j-scheme
        only), oscillator length 1, exact values and threshold 0 in json and
        hdf5 (attributes) and in the Matrix Market comments; csv holds none
        of these;
      - without --threshold the same elements are written (the default
        threshold of the standard operators is 0);
      - every value written as text (csv, json, mtx) is the shortest
        decimal that reads back as its double (no more significant digits
        than Python's repr of it);
      - no file name holds anything a shell treats specially.

How a table value becomes "the nearest double"
    The table value is the exact element to 50 significant digits, so the
    exact value lies within half a unit of its 50th significant digit
    (nstr drops trailing zeros, so the unit is taken from the 50th digit,
    not the last one written).  The text is read with mpmath.mpf at 200
    bits, and the two ends of that interval too; each is rounded once to 53
    bits, to nearest (mpmath's to_float with rnd='n').  When all three give
    the same double, that double is the correctly rounded exact value, the
    value spme must write; when they do not, the 50 digits cannot decide
    and the test fails rather than guess (it never happens for these
    tables: it would need an exact value within 1e-50 of a midpoint between
    two doubles).  Python's float() of the text is not relied on: it rounds
    the 50-digit decimal, not the exact value; it is only asserted to agree.

Usage
    /usr/bin/python3 tests/output/standard_formats_test.py --spme PATH [--keep DIR]
    Exit status 0 all agree, 1 a disagreement (one line each), 77 a module
    missing (mpmath, scipy, h5py) or a build without HDF5 output, unless
    SPME_REQUIRE_ALL=1, which makes those failures.
"""

import argparse
import decimal
import os
import re
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import standard_output as so  # noqa: E402

mpmath, _, _ = so.need("standard_formats_test", "mpmath", "scipy.io", "h5py")
from mpmath import libmp  # noqa: E402

TABLES = os.path.join(REPO, "tests", "data", "standard")

# The operators whose every non-zero element of the small bases the tables
# list (the docstring of tests/reference/standard_operators.py).
MAIN_M_OPERATORS = (
    "Y_0", "Y_1", "Y_2", "Y_3", "Y_4", "C_2", "r^1Y_1", "r^2Y_2", "r^3Y_3", "r^2C_2",
    "r^1", "r^2", "r^3", "p^2", "N", "H", "J", "L", "S",
    "Jx", "iJy", "Jz", "J+", "J-", "Lx", "iLy", "Lz", "L+", "L-",
    "Sx", "iSy", "Sz", "S+", "S-", "J^2", "L^2", "S^2", "l.s")
INFINITY_M = ("r^2Y_2", "r^3Y_3", "r^2", "p^2", "Y_2", "r^1")
CARTESIAN = re.compile(r"^i?[JLS](x|y|z|\+|-)$")
MAIN_J_OPERATORS = tuple(op for op in MAIN_M_OPERATORS if not CARTESIAN.match(op))
RADIAL = re.compile(r"^(r\^[0-9]+)?([YC]_[0-9]+)?$|^p\^2$")  # Y_L C_L r^KY_L r^KC_L r^K p^2
RADIAL_J = tuple(op for op in MAIN_J_OPERATORS if RADIAL.match(op))
CONVENTIONS = ("edmonds", "clebsch")
M_BASIS_N, J_BASIS_N = 2, 4


def rank(op):
    """The rank of a tensor operator (0 for Y_0), None for scalars and Cartesian forms."""
    m = re.fullmatch(r"(?:r\^[0-9]+)?[YC]_([0-9]+)", op)
    if m:
        return int(m.group(1))
    return 1 if op in ("J", "L", "S") else None


def components(op, scheme):
    """The (label, mu) keys spme writes for op: one per mu of a tensor of rank > 0."""
    r = rank(op)
    if scheme == "j" or not r:
        return [(op, None)]
    return [(op, mu) for mu in range(-r, r + 1)]




# ---------------------------------------------------------------------------
# The nearest double to the exact value behind a 50-digit table entry.


class Undecidable(Exception):
    pass


def round53(x):
    return libmp.to_float(x._mpf_, rnd="n")


def nearest_double(text, digits=50):
    d = decimal.Decimal(text)
    if d == 0:
        raise ValueError("the tables list no exact zeros")
    with mpmath.workprec(200):
        x = mpmath.mpf(text)
        # unit of the 50th significant digit: 10^(adjusted exponent - 49)
        half = mpmath.mpf(10) ** (d.adjusted() - (digits - 1)) / 2
        candidates = {round53(x), round53(x - half), round53(x + half)}
    if len(candidates) != 1:
        raise Undecidable(f"{text}: the 50 digits do not decide the nearest double ({sorted(candidates)})")
    value = candidates.pop()
    assert value == float(text), (text, value, float(text))
    return value


# ---------------------------------------------------------------------------
# The tables, restricted to the small bases.


def read_tables():
    """m: {(op, mu or None, phase): {(bra, ket): text}} with states (n0, l, 2j, 2m) of N <= 2;
    j: {(op, convention, phase): {(bra, ket): text}} with orbits (n0, l, 2j) of N <= 4."""
    m, j = {}, {}

    def rows(name):
        with open(os.path.join(TABLES, name)) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    yield line.split()

    def put(table, key, pair, text):
        old = table.setdefault(key, {}).setdefault(pair, text)
        if decimal.Decimal(old) != decimal.Decimal(text):
            raise SystemExit(f"table: {key} {pair} listed twice with different values")

    for f in rows("m_scheme.tsv"):
        op, mu, phase = f[0], f[1], f[2]
        a, b = tuple(map(int, f[3:7])), tuple(map(int, f[7:11]))
        if 2 * a[0] + a[1] <= M_BASIS_N and 2 * b[0] + b[1] <= M_BASIS_N:
            put(m, (op, None if mu == "." else int(mu), phase), (a, b), f[11])
    for f in rows("j_scheme.tsv"):
        op, conv, phase = f[0], f[1], f[2]
        a, b = tuple(map(int, f[3:6])), tuple(map(int, f[6:9]))
        if 2 * a[0] + a[1] <= J_BASIS_N and 2 * b[0] + b[1] <= J_BASIS_N:
            put(j, (op, conv, phase), (a, b), f[9])
    return m, j


def oscillator_order(max_n, all_m):
    """States (n0, l, 2j, 2m) of N <= max_n in the notation's order (m-scheme) or orbits (n0, l, 2j)."""
    out = []
    for big_n in range(max_n + 1):
        for l in range(big_n, -1, -2):
            for two_j in (2 * l + 1, 2 * l - 1):
                if two_j < 1:
                    continue
                n0 = (big_n - l) // 2
                if all_m is None:
                    out.append((n0, l, two_j))
                else:
                    out += [(n0, l, two_j, two_m) for two_m in range(two_j, -two_j - 1, -2)]
    return out


LETTERS = "spdfghiklmnoqrtuvwxyz"


def label_of(state):
    n0, l, two_j, two_m = state
    m = f"{two_m // 2}" if two_m % 2 == 0 else f"{two_m}/2"
    return f"{n0}{LETTERS[l]}{two_j}/2 m={m}"


# ---------------------------------------------------------------------------


class Report:
    def __init__(self):
        self.problems = []
        self.lines = []

    def fail(self, text):
        self.problems.append(text)
        if len(self.problems) <= 200:
            print("FAIL " + text, flush=True)


def check_run(report, where, outputs, scheme, phase, convention, ops, expected, basis):
    """outputs: {format: Output} of one run; expected: {(label, mu): {(bra, ket): double}}."""
    reference = None
    for fmt, out in outputs.items():
        at = f"{where} [{fmt}]"
        # file names
        for name in out.files:
            if not so.plain_file_name(name):
                report.fail(f"{at}: file name {name!r} holds a character a shell treats specially")
        if fmt == "mtx":
            want_files = {so.mtx_file_name(*k) for op in ops for k in components(op, scheme)} | {"basis.csv"}
            if set(out.files) != want_files:
                report.fail(f"{at}: files {sorted(set(out.files) ^ want_files)} differ from the expected names")
        # basis: the states of the notation, in its order
        states = [s if scheme == "m" else s[:3] for s in out.basis]
        if states != basis:
            report.fail(f"{at}: basis {states} is not {basis}")
            continue
        if scheme == "m" and out.meta.get("labels") != [label_of(s) for s in out.basis]:
            report.fail(f"{at}: labels {out.meta.get('labels')} do not name the states")
        # components
        want_keys = [k for op in ops for k in components(op, scheme)]
        if sorted(out.components, key=str) != sorted(want_keys, key=str):
            extra = set(out.components) - set(want_keys)
            missing = set(want_keys) - set(out.components)
            report.fail(f"{at}: components written {sorted(extra, key=str)} not expected, "
                        f"{sorted(missing, key=str)} missing")
        # elements against the table
        for key in want_keys:
            if key not in out.components:
                continue
            got = {((a if scheme == "m" else a[:3]), (b if scheme == "m" else b[:3])): v
                   for (a, b), v in out.by_states(key).items()}
            want = expected.get(key, {})
            for pair, v in got.items():
                if v == 0 or v != v or abs(v) == float("inf"):
                    report.fail(f"{at}: {key} {pair}: value {v!r} written")
                if pair not in want:
                    report.fail(f"{at}: {key} {pair}: {v!r} written where the exact value is 0")
                elif not so.same_double(v, want[pair]):
                    report.fail(f"{at}: {key} {pair}: {v!r}, the nearest double is {want[pair]!r}")
            for pair, w in want.items():
                if pair not in got:
                    report.fail(f"{at}: {key} {pair}: missing, the exact value is {w!r}")
            for rc, text in out.texts.get(key, {}).items():
                if text is not None and not so.shortest(text):
                    report.fail(f"{at}: {key} {rc}: {text!r} is not the shortest decimal of its double")
        # what the file records of the run
        if fmt in ("csv", "mtx", "json", "hdf5"):
            want_meta = {"values": "exact", "scheme": scheme, "radial_phase": phase, "oscillator_length": 1.0}
            if fmt in ("csv", "mtx"):
                del want_meta["values"]  # the basis companion records the scheme and conventions only
            if scheme == "j":
                want_meta["convention"] = convention
            got_meta = {k: out.meta.get(k) for k in ("values", "scheme", "radial_phase", "convention",
                                                      "oscillator_length") if k in out.meta}
            if got_meta != want_meta:
                report.fail(f"{at}: records {got_meta}, expected {want_meta}")
            if out.meta.get("thresholds") not in (None, {0.0}):
                report.fail(f"{at}: thresholds {out.meta.get('thresholds')}, expected 0")
        if fmt == "mtx":
            for name, comments in out.meta.get("comments", {}).items():
                key = next((k for k in want_keys if so.mtx_file_name(*k) == name), None)
                needed = ["values exact", f"Scheme {scheme}:", f"Radial phase {phase}" + ("," if scheme == "j" else "."),
                          "Oscillator length 1 fm", "below 0 are left out"]
                if key is not None:
                    needed.append(f"operator {key[0]} of set 1")
                    if key[1] is not None:
                        needed.append(f"component mu = {key[1]}")
                if scheme == "j":
                    needed.append(f"reduced elements ({convention})")
                missing = [t for t in needed if t not in comments]
                if missing or (scheme == "m" and "reduced elements" in comments):
                    report.fail(f"{at}: {name}: the comments do not record {missing}: {comments!r}")
        # the formats agree with each other, row and column numbers included
        if reference is None:
            reference = out
        else:
            for key in set(reference.components) | set(out.components):
                a = {rc: so.bits(v) for rc, v in reference.components.get(key, {}).items()}
                b = {rc: so.bits(v) for rc, v in out.components.get(key, {}).items()}
                if a != b:
                    report.fail(f"{at}: {key} differs from {reference.format} at {sorted(set(a.items()) ^ set(b.items()))[:4]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--spme", default=os.environ.get("SPME"))
    parser.add_argument("--keep", help="write spme's outputs here")
    args = parser.parse_args()
    if not args.spme or not os.access(args.spme, os.X_OK):
        print(f"standard_formats_test: no spme program (--spme PATH or $SPME): {args.spme!r}")
        return 1
    started = time.time()
    report = Report()
    m_table, j_table = read_tables()

    # which parts of the tables are complete for the small bases
    m_complete = {(op, "origin") for op in MAIN_M_OPERATORS} | {(op, "infinity") for op in INFINITY_M}
    j_complete = {(op, c, "origin") for op in MAIN_J_OPERATORS for c in CONVENTIONS} | \
                 {(op, c, "infinity") for op in RADIAL_J for c in CONVENTIONS}
    stray = {(op, phase) for (op, mu, phase) in m_table} - m_complete
    stray |= {k for k in j_table} - j_complete
    if stray:
        report.fail(f"tables: small-basis rows of {sorted(stray)} that this test does not expect")
    empty = {k for k in m_complete if not any((op, ph) == k for (op, mu, ph) in m_table)}
    empty |= {k for k in j_complete if k not in j_table}
    if empty:
        report.fail(f"tables: no small-basis rows for {sorted(empty)}")

    try:
        expected_m = {k: {pair: nearest_double(t) for pair, t in rows.items()} for k, rows in m_table.items()}
        expected_j = {k: {pair: nearest_double(t) for pair, t in rows.items()} for k, rows in j_table.items()}
    except Undecidable as error:
        report.fail(str(error))
        print("\n".join(report.lines))
        return 1

    runs = []  # (scheme, phase, convention, ops, spme arguments)
    for phase, ops in (("origin", MAIN_M_OPERATORS), ("infinity", INFINITY_M)):
        runs.append(("m", phase, None, ops, [f"N<={M_BASIS_N}", "--projections", "all", "--scheme", "m",
                                             "--radial-phase", phase]))
    for convention in CONVENTIONS:
        for phase, ops in (("origin", MAIN_J_OPERATORS), ("infinity", RADIAL_J)):
            runs.append(("j", phase, convention, ops, [f"N<={J_BASIS_N}", "--scheme", "j", "--radial-phase", phase,
                                                       "--convention", convention]))
    hdf5_missing = None
    with tempfile.TemporaryDirectory(prefix="standard_formats.") as tmp:
        scratch = args.keep or tmp
        os.makedirs(scratch, exist_ok=True)
        for scheme, phase, convention, ops, spme_args in runs:
            where = f"{scheme}-scheme {phase}" + (f" {convention}" if convention else "")
            if scheme == "m":
                expected = {}
                for op in ops:
                    for label, mu in components(op, "m"):
                        table_mu = 0 if (mu is None and rank(op) == 0) else mu
                        expected[(label, mu)] = expected_m.get((op, table_mu, phase), {})
                basis = oscillator_order(M_BASIS_N, True)
            else:
                expected = {(op, None): expected_j.get((op, convention, phase), {}) for op in ops}
                basis = oscillator_order(J_BASIS_N, None)
            listed = sum(len(v) for v in expected.values())
            outputs = {}
            for fmt in so.FORMATS:
                stem = f"{scheme}_{phase}_{convention or 'none'}"
                try:
                    outputs[fmt] = so.compute_and_read(args.spme, spme_args + ["--ops", ",".join(ops),
                                                                               "--threshold", "0"],
                                                       ops, fmt, scratch, stem)
                except so.NoHdf5 as error:
                    hdf5_missing = str(error)
                except (so.Malformed, RuntimeError, OSError, ValueError, KeyError) as error:
                    report.fail(f"{where} [{fmt}]: {type(error).__name__}: {error}")
            before = len(report.problems)
            check_run(report, where, outputs, scheme, phase, convention, ops, expected, basis)
            if "json" in outputs:
                # the default threshold of the standard operators is 0: the same elements without --threshold
                default = so.compute_and_read(args.spme, spme_args + ["--ops", ",".join(ops)], ops, "json",
                                              scratch, f"{scheme}_{phase}_{convention or 'none'}_default")
                if {k: {rc: so.bits(v) for rc, v in d.items()} for k, d in default.components.items()} != \
                        {k: {rc: so.bits(v) for rc, v in d.items()} for k, d in outputs["json"].components.items()}:
                    report.fail(f"{where}: without --threshold spme writes other elements than with --threshold 0")
            report.lines.append(f"{where}: {len(ops)} operators, {listed} table elements, formats "
                                f"{'/'.join(outputs)}: " + ("all agree" if len(report.problems) == before
                                                            else "disagreements above"))
    print("\n".join(report.lines))
    print(f"standard_formats_test: {time.time() - started:.1f} s")
    if report.problems:
        print(f"standard_formats_test: {len(report.problems)} problem(s)")
        return 1
    if hdf5_missing:
        print(f"standard_formats_test: hdf5 not checked: {hdf5_missing}")
        return 1 if os.environ.get("SPME_REQUIRE_ALL") == "1" else so.SKIP
    print("standard_formats_test: every element of every format is the nearest double to the tables' value")
    return 0


if __name__ == "__main__":
    sys.exit(main())
