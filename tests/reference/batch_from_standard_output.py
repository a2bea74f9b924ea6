#!/usr/bin/python3
"""The batch run's eleven operators built from spme's own standard elements.

What it checks
    docs/conventions.md ("What the batch run's eleven are") writes each of
    Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ and R as a formula in standard m-scheme
    elements.  batch_in_standard.py checks those formulas with standard
    elements it computes itself; this script takes the standard elements
    from spme instead, so it ties spme's two paths together:

      1. For each deck pair (every folder under tests/data/reference, and
         examples/, whose decks hold only physical orbits), a basis file
         lists both j of every shell (n, l) the decks use, every m from j
         down to -j, as deck integers "n l jh mh", and

             spme compute --file BASIS --scheme m --threshold 0 --format json
                 --ops r^2Y_2,r^2C_2,r^2,Jx,iJy,Sx,iSy,Sz

         gives the standard elements (radial phase "origin", length 1).
      2. The formulas build every element of the lower triangle of every set
         from these, with the deck's signs (kappa, eta, sigma, epsilon and the
         m = 1/2 terms on the reversed column b-bar, as the page writes them).
      3. spme compute --deck DIR --threshold 0 --format json (exact values)
         must list exactly the elements that are not zero, with these
         values; operators SY and SZ absent when the spin-extent flag is on.

    Exactness.  Every batch element but R between different l is +-1 or
    +-1/2 times ONE standard element: the terms of each formula need
    m_a - m_b or m_a + m_b equal to different values, and no two can hold
    at once for half-integer m; the script asserts that at most one term is
    non-zero.  Scaling by +-1 or +-1/2 commutes with rounding to nearest, so
    the correctly rounded batch value is that multiple of the correctly
    rounded standard value, and these are compared to the bit.
    R is epsilon <n l|r^2|n' l'>.  For l = l' that is the element of r^2
    between |n l j m> and |n' l j m>, compared to the bit.  For l' = l +- 2
    no standard element is the bare radial integral: it is taken as the
    element of r^2C_2 (mu = 0) between |n l l+1/2 1/2> and |n' l' l'+1/2 1/2>
    divided by the angular factor <l l+1/2 1/2|C_20|l' l'+1/2 1/2>, computed
    exactly here with sympy (uncoupling, gaunt) and divided at 200 bits.
    That quotient carries the rounding of the r^2C_2 element (2^-53
    relative) and spme's R its own, so they are compared at 4e-16 relative
    (the bound is 2^-52 (1 + 2^-53), about 2.2e-16).

Usage
    /usr/bin/python3 tests/reference/batch_from_standard_output.py --spme PATH
        [--reference DIR] [--examples DIR] [--keep DIR]
    Exit status 0 every element agrees, 1 a disagreement, 77 sympy or
    mpmath missing (1 instead when SPME_REQUIRE_ALL=1).  The decks are read
    with the reader of batch_in_standard.py.
"""

import argparse
import functools
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
# exits 77 (or 1 with SPME_REQUIRE_ALL=1) when sympy or mpmath is missing
import batch_in_standard as decks  # noqa: E402
import mpmath  # noqa: E402
import sympy  # noqa: E402
from sympy.physics.wigner import clebsch_gordan, gaunt  # noqa: E402

mpmath.mp.prec = 200
STANDARD_OPS = ("r^2Y_2", "r^2C_2", "r^2", "Jx", "iJy", "Sx", "iSy", "Sz")
TENSOR_RANK = {"r^2Y_2": 2, "r^2C_2": 2}
BATCH_LABELS = ("Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ")
R_TOLERANCE = 4e-16
HALF = 0.5


def sign(k):
    return -1 if k % 2 else 1


def kappa(s):
    """(-1)^(l + 1/2 - j) of a state (n0, l, 2j, 2m)."""
    return sign((2 * s[1] + 1 - s[2]) // 2)


def eta(s):
    """(-1)^(j - 1/2)."""
    return sign((s[2] - 1) // 2)


def sigma(s):
    """(-1)^(l - mh), mh = m + 1/2."""
    return sign(s[1] - (s[3] + 1) // 2)


def reversed_m(s):
    return (s[0], s[1], s[2], -s[3])


def deck_state(o):
    """Deck orbit (n from 1, l, jh, mh) -> (n0, l, 2j, 2m)."""
    n, l, jh, mh = o
    return (n - 1, l, 2 * jh - 1, 2 * mh - 1)


class Standard:
    """spme's standard m-scheme elements, looked up by states; a missing element is an exact 0."""

    def __init__(self, doc):
        the_set = doc["passes"][0]["sets"][0]
        self.states = [deck_state((o["n"], o["l"], o["jh"], o["mh"])) for o in the_set["orbits"]]
        self.elements = {}
        for op in the_set["operators"]:
            table = self.elements.setdefault((op["label"], op.get("mu")), {})
            for r, c, v in op["elements"]:
                table[(self.states[r - 1], self.states[c - 1])] = float(v)

    def __call__(self, op, a, b, mu=None):
        return self.elements[(op, mu)].get((a, b), 0.0)


def one_term(terms, where):
    """sum of coefficient * value over the terms, of which at most one may be non-zero
    (so the sum is exact: the coefficients are +-1 and +-1/2)."""
    live = [(c, v) for c, v in terms if v != 0.0 and c != 0]
    if len(live) > 1:
        raise AssertionError(f"{where}: {len(live)} non-zero terms, the exact comparison does not hold")
    return live[0][0] * live[0][1] if live else 0.0


def batch_element(label, a, b, std, phase_flag):
    """Element (row a, column b) of a batch operator, from standard elements (docs/conventions.md)."""
    bb = reversed_m(b)
    eps = 1 if phase_flag else sign(a[0] + b[0])
    kk = kappa(a) * kappa(b)
    at_half = a[3] == 1 and b[3] == 1
    where = f"{label} {a} {b}"
    if label == "Y0":
        return one_term([(eps * kk, std("r^2Y_2", a, b, 0)), (eps * kk * eta(b), std("r^2Y_2", a, bb, 0))], where)
    if label in ("Y1", "Y2", "Y3", "Y4"):
        mu = 1 if label in ("Y1", "Y3") else 2
        even = label in ("Y1", "Y2")  # F[(Q_mu + Q_-mu)/2], else G[(Q_mu - Q_-mu)/2]
        s = 1 if even else -1
        front = eps * kk * (1 if even else sigma(b))
        terms = []
        for column, c in ((b, 1), (bb, s * eta(b))):
            terms.append((front * c * HALF, std("r^2Y_2", a, column, mu)))
            terms.append((front * c * s * HALF, std("r^2Y_2", a, column, -mu)))
        return one_term(terms, where)
    if label in ("JX", "JY"):
        op, s, front = ("Jx", 1, eps * kk) if label == "JX" else ("iJy", -1, eps * kk * sigma(b))
        terms = [(front, std(op, a, b) if a[3] <= b[3] else 0.0)]
        if at_half:
            terms.append((front * s * eta(b), std(op, a, bb)))
        return one_term(terms, where)
    if label in ("SX", "SY"):
        op, s, front = ("Sx", 1, eps * kk) if label == "SX" else ("iSy", -1, eps * kk * sigma(b))
        terms = [(front, std(op, a, b))]
        if at_half:
            terms.append((front * s * eta(b), std(op, a, bb)))
        return one_term(terms, where)
    if label == "SZ":
        return one_term([(eps * kk * sigma(b), std("Sz", a, b))], where)
    raise ValueError(label)


@functools.lru_cache(maxsize=None)
def angular_c20(l, lp):
    """<l, j = l+1/2, m = 1/2| C_20 |l', j' = l'+1/2, m = 1/2>, exact (sympy), as a 200-bit mpf.
    C_20 = sqrt(4 pi/5) Y_20 and <l ml|Y_20|l' ml> = (-1)^ml gaunt(l, 2, l', -ml, 0, ml)."""
    h = sympy.Rational(1, 2)
    total = 0
    for ms in (h, -h):
        ml = h - ms
        if abs(ml) > l or abs(ml) > lp:
            continue
        total += (clebsch_gordan(l, h, l + h, ml, ms, h) * clebsch_gordan(lp, h, lp + h, ml, ms, h)
                  * (-1) ** int(ml) * gaunt(l, 2, lp, -int(ml), 0, int(ml)))
    value = sympy.nsimplify(sympy.simplify(total * sympy.sqrt(4 * sympy.pi / 5)))
    assert value.is_number and value != 0 and not value.has(sympy.pi), (l, lp, value)
    return mpmath.mpf(sympy.N(value, 80))


def r_element(a, b, std, phase_flag):
    """R: epsilon <n l|r^2|n' l'> for |l - l'| <= 2, l + l' even; otherwise 0.
    Returns (value, exact): a double to compare to the bit, or a 200-bit mpf to compare at 4e-16."""
    if abs(a[1] - b[1]) > 2 or (a[1] + b[1]) % 2:
        return 0.0, True
    eps = 1 if phase_flag else sign(a[0] + b[0])
    la, lb = a[1], b[1]
    if la == lb:
        sa = (a[0], la, 2 * la + 1, 2 * la + 1)
        sb = (b[0], lb, 2 * lb + 1, 2 * lb + 1)
        return eps * std("r^2", sa, sb), True
    element = std("r^2C_2", (a[0], la, 2 * la + 1, 1), (b[0], lb, 2 * lb + 1, 1), 0)
    if element == 0.0:
        return 0.0, True
    return eps * mpmath.mpf(element) / angular_c20(la, lb), False


def run(cmd):
    done = subprocess.run(cmd, capture_output=True, text=True)
    return done.returncode, done.stderr.strip()


class Report:
    def __init__(self):
        self.problems = []
        self.lines = []

    def fail(self, text):
        self.problems.append(text)
        if len(self.problems) <= 200:
            print("FAIL " + text, flush=True)


def check_deck_pair(spme, folder, scratch, report):
    name = os.path.relpath(folder, REPO) if folder.startswith(REPO + os.sep) else folder
    tag = name.replace(os.sep, "_")
    try:
        one = decks.read_deck(os.path.join(folder, "tamu.dat"), True)
        two = decks.read_deck(os.path.join(folder, "tamur.dat"), False)
    except decks.Unreadable as error:
        report.lines.append(f"{name}: skipped, the decks do not read as orbits ({error})")
        return
    orbits = [o for d in (one, two) for s in d[3] for o in s]
    if not all(decks.physical(o) for o in orbits):
        report.lines.append(f"{name}: skipped, an orbit is not a physical state")
        return
    deck_json = os.path.join(scratch, tag + ".deck.json")
    status, err = run([spme, "compute", "--deck", folder, "--threshold", "0", "--format", "json",
                       "-o", deck_json, "--force"])
    if status != 0:
        report.fail(f"{name}: spme compute --deck failed (status {status}): {err}")
        return
    with open(deck_json) as f:
        deck_doc = json.load(f)
    if deck_doc.get("values") != "exact":
        report.fail(f"{name}: spme compute --deck wrote values {deck_doc.get('values')!r}")

    # every m of both j of every shell (n, l) the decks use, as deck integers n l jh mh
    shells = sorted({(o[0], o[1]) for o in orbits}, key=lambda s: (2 * (s[0] - 1) + s[1], -s[1]))
    lines = []
    for n, l in shells:
        for jh in ((l + 1, l) if l > 0 else (1,)):
            lines += [f"{n} {l} {jh} {mh}" for mh in range(jh, -jh, -1)]
    basis_file = os.path.join(scratch, tag + ".basis.txt")
    with open(basis_file, "w") as f:
        f.write(f"# every m of the shells of {name}\n" + "\n".join(lines) + "\n")
    std_json = os.path.join(scratch, tag + ".standard.json")
    status, err = run([spme, "compute", "--file", basis_file, "--scheme", "m", "--ops", ",".join(STANDARD_OPS),
                       "--threshold", "0", "--format", "json", "-o", std_json, "--force"])
    if status != 0:
        report.fail(f"{name}: spme compute --file {basis_file} failed (status {status}): {err}")
        return
    with open(std_json) as f:
        std = Standard(json.load(f))
    if std.states != [deck_state(tuple(map(int, x.split()))) for x in lines]:
        report.fail(f"{name}: the standard run's basis is not the basis file's")
        return
    want_components = {(op, mu) for op in STANDARD_OPS
                       for mu in (range(-TENSOR_RANK[op], TENSOR_RANK[op] + 1) if op in TENSOR_RANK else (None,))}
    if set(std.elements) != want_components:
        report.fail(f"{name}: the standard run wrote components {sorted(std.elements, key=str)}")
        return

    compared = nonzero = within = 0
    worst = 0.0
    before = len(report.problems)
    for deck, deck_name, labels in ((one, "tamu.dat", BATCH_LABELS), (two, "tamur.dat", ("R",))):
        counts, phase_flag, spin_extent, sets = deck
        listed = {s["set"]: s for p in deck_doc["passes"] if os.path.basename(p["deck"] or "") == deck_name
                  for s in p["sets"]}
        for number, set_orbits in enumerate(sets, start=1):
            where = f"{name} {deck_name} set {number}"
            if not set_orbits:
                if number in listed:
                    report.fail(f"{where}: empty in the deck but listed")
                continue
            s = listed.get(number)
            if s is None:
                report.fail(f"{where}: missing from spme's output")
                continue
            if [(o["n"], o["l"], o["jh"], o["mh"]) for o in s["orbits"]] != list(set_orbits):
                report.fail(f"{where}: spme lists other orbits than the deck holds")
                continue
            want_labels = tuple(x for x in labels if not (spin_extent and x in ("SY", "SZ")))
            by_label = {op["label"]: {(r, c): float(v) for r, c, v in op["elements"]} for op in s["operators"]}
            if tuple(by_label) != want_labels:
                report.fail(f"{where}: operators {tuple(by_label)}, expected {want_labels}")
            states = [deck_state(o) for o in set_orbits]
            for label in want_labels:
                got = dict(by_label.get(label, {}))
                for i in range(len(states)):
                    for j in range(i + 1):
                        a, b = states[i], states[j]
                        at = f"{where} {label} ({i + 1},{j + 1}) [{a} | {b}]"
                        try:
                            if label == "R":
                                want, exact = r_element(a, b, std, phase_flag)
                            else:
                                want, exact = batch_element(label, a, b, std, phase_flag), True
                        except AssertionError as error:
                            report.fail(str(error))
                            continue
                        have = got.pop((i + 1, j + 1), None)
                        compared += 1
                        if want == 0:
                            if have is not None:
                                report.fail(f"{at}: spme lists {have!r}, the standard elements give 0")
                            continue
                        nonzero += 1
                        if have is None:
                            report.fail(f"{at}: spme lists nothing, the standard elements give {want}")
                        elif exact:
                            if have != want:
                                report.fail(f"{at}: spme {have!r}, from the standard elements {want!r}")
                        else:
                            within += 1
                            deviation = float(abs(mpmath.mpf(have) - want) / abs(want))
                            worst = max(worst, deviation)
                            if deviation > R_TOLERANCE:
                                report.fail(f"{at}: spme {have!r}, from r^2C_2 over its angular factor "
                                            f"{mpmath.nstr(want, 20)} (relative {deviation:.2e})")
                for (r, c) in got:
                    report.fail(f"{where} {label} ({r},{c}): listed outside the lower triangle")
    report.lines.append(
        f"{name}: {compared} elements, {nonzero} not zero, {nonzero - within} to the bit, {within} R between "
        f"l and l+-2 to {R_TOLERANCE:g} (largest {worst:.1e}): "
        + ("all agree" if len(report.problems) == before else "disagreements above"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--spme", default=os.environ.get("SPME"))
    parser.add_argument("--reference", default=os.path.join(REPO, "tests", "data", "reference"))
    parser.add_argument("--examples", default=os.path.join(REPO, "examples"))
    parser.add_argument("--keep")
    args = parser.parse_args()
    if not args.spme or not os.access(args.spme, os.X_OK):
        print(f"batch_from_standard_output: no spme program (--spme PATH or $SPME): {args.spme!r}")
        return 1
    started = time.time()
    report = Report()
    folders = decks.deck_folders((args.reference, args.examples), report)
    with tempfile.TemporaryDirectory(prefix="batch_from_standard.") as tmp:
        scratch = args.keep or tmp
        os.makedirs(scratch, exist_ok=True)
        for folder in folders:
            check_deck_pair(args.spme, folder, scratch, report)
    print("\n".join(report.lines))
    print(f"batch_from_standard_output: {time.time() - started:.1f} s")
    if report.problems:
        print(f"batch_from_standard_output: {len(report.problems)} disagreement(s)")
        return 1
    print("batch_from_standard_output: every batch element is its formula in spme's standard elements")
    return 0


if __name__ == "__main__":
    sys.exit(main())
