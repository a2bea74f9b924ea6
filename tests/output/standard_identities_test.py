#!/usr/bin/python3
"""Closed forms and identities of the standard operators, through `spme compute`.

What it checks (m-scheme, basis "N<=3" with every m, read back from json;
standard_output.py)
    Closed forms, to the bit, diagonal and nothing else written (a zero
    diagonal element, such as l.s on an s orbit, must be left out):
        Jz = m, J^2 = j(j+1), L^2 = l(l+1), S^2 = 3/4, N = 2n + l,
        H = N + 3/2, l.s = (j(j+1) - l(l+1) - 3/4)/2;
    and H = (p^2 + r^2)/2, to the bit: the off-diagonal elements of r^2 and
    p^2 are the same exact magnitude with opposite signs, so their rounded
    doubles cancel exactly, and the diagonals are N + 3/2 exactly.
    Algebra of the matrices (scipy.sparse products), to rounding:
        [Vx, iVy] = -Vz and Vx^2 - (iVy)^2 + Vz^2 = V^2 for V = J, L, S.
        The products of rounded doubles are not exact; each element is
        checked against the bound 8u (|X||Y| + |Y||X|)_ij + 2u |Z_ij|
        (u = 2^-53; every row of Vx and iVy has at most two elements, so a
        product element sums at most two terms, each with a relative error
        below 3u, and the sum adds one more rounding).
    Adjoints, to the bit (both sides are correctly rounded values of the
    same exact number, up to sign):
        <a|T_mu|b> = (-1)^mu <b|T_-mu|a> for r^2Y_2, r^3Y_3, J, L, S;
        J+ is the transpose of J-, Jx symmetric, iJy antisymmetric.
    Oscillator length, --length 2, to the bit (scaling by a power of two
    commutes with rounding): r^2Y_2 x 4, p^2 x 1/4, r^3Y_3 x 8, r^1 x 2,
    and J, H, N, l.s, Y_2 unchanged; --length 1.7 to 4e-16 relative for
    r^2Y_2 x 1.7^2, p^2 / 1.7^2, r^3Y_3 x 1.7^3 (two correct roundings,
    2.2e-16, plus the difference between 1.7 and the double nearest it,
    below 8e-17 in a cube); the json records the length.
    Radial phase, --radial-phase infinity, to the bit: r^2, r^2Y_2, p^2,
    r^1 and Y_2 (whose radial factor is the overlap <n l|n' l'>) change by
    (-1)^(n + n'); J, l.s, H and N do not change.

Usage
    /usr/bin/python3 tests/output/standard_identities_test.py --spme PATH [--keep DIR]
    Exit status 0, 1 on a disagreement, 77 when scipy or mpmath is missing
    (1 with SPME_REQUIRE_ALL=1).
"""

import argparse
import os
import re
import sys
import tempfile
import time
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import standard_output as so  # noqa: E402

numpy, scipy_sparse, mpmath = so.need("standard_identities_test", "numpy", "scipy.sparse", "mpmath")
mpmath.mp.prec = 200

BASIS = ["N<=3", "--projections", "all", "--scheme", "m"]
U = 2.0 ** -53

# closed forms of the diagonal operators, exact, of a state (n0, l, 2j, 2m)
CLOSED_FORMS = {
    "Jz": lambda n, l, tj, tm: Fraction(tm, 2),
    "J^2": lambda n, l, tj, tm: Fraction(tj * (tj + 2), 4),
    "L^2": lambda n, l, tj, tm: Fraction(l * (l + 1)),
    "S^2": lambda n, l, tj, tm: Fraction(3, 4),
    "N": lambda n, l, tj, tm: Fraction(2 * n + l),
    "H": lambda n, l, tj, tm: Fraction(2 * n + l) + Fraction(3, 2),
    "l.s": lambda n, l, tj, tm: (Fraction(tj * (tj + 2), 4) - l * (l + 1) - Fraction(3, 4)) / 2,
}
def cartesian_name(v, form):
    return "i" + v + "y" if form == "iy" else v + form


TENSORS = {"r^2Y_2": 2, "r^3Y_3": 3, "J": 1, "L": 1, "S": 1}
VECTORS = ("J", "L", "S")
# --length: the power K of the length each operator carries
LENGTH_POWERS = {"r^2Y_2": 2, "p^2": -2, "r^3Y_3": 3, "r^1": 1, "J": 0, "H": 0, "N": 0, "l.s": 0, "Y_2": 0}
# --radial-phase infinity: True for a factor (-1)^(n + n'), False for none
PHASE_CHANGES = {"r^2": True, "r^2Y_2": True, "p^2": True, "r^1": True, "Y_2": True,
                 "J": False, "l.s": False, "H": False, "N": False}

ALL_OPS = sorted(set(CLOSED_FORMS) | set(TENSORS) | set(LENGTH_POWERS) | set(PHASE_CHANGES)
                 | {"r^2", "p^2"} | {cartesian_name(v, f) for v in VECTORS for f in ("x", "iy", "z", "+", "-")}
                 | {v + "^2" for v in VECTORS})


def rank(op):
    m = re.fullmatch(r"(?:r\^[0-9]+)?[YC]_([0-9]+)", op)
    if m:
        return int(m.group(1))
    return 1 if op in VECTORS else None


def keys(op):
    r = rank(op)
    return [(op, None)] if not r else [(op, mu) for mu in range(-r, r + 1)]


class Checks:
    def __init__(self):
        self.problems = []
        self.lines = []

    def fail(self, text):
        self.problems.append(text)
        if len(self.problems) <= 100:
            print("FAIL " + text, flush=True)


def matrix(out, key):
    n = len(out.basis)
    items = out.components[key]
    rows = [r - 1 for r, c in items]
    cols = [c - 1 for r, c in items]
    return scipy_sparse.csr_matrix((list(items.values()), (rows, cols)), shape=(n, n))


def check_closed_forms(out, checks):
    for op, form in CLOSED_FORMS.items():
        want = {}
        for k, s in enumerate(out.basis, start=1):
            value = form(*s)
            if value != 0:
                want[(k, k)] = float(value)  # every value here is a dyadic rational: exact
        got = out.components[(op, None)]
        bad = sorted(rc for rc in set(got) | set(want)
                     if rc not in got or rc not in want or not so.same_double(got[rc], want[rc]))
        for rc in bad[:5]:
            s = out.basis[rc[0] - 1]
            checks.fail(f"{op} ({rc[0]},{rc[1]}) state {s}: spme {got.get(rc)!r}, closed form {want.get(rc)!r}")
    # H = (p^2 + r^2)/2, to the bit
    h, p2, r2 = (out.components[(op, None)] for op in ("H", "p^2", "r^2"))
    for rc in set(p2) | set(r2):
        total = (p2.get(rc, 0.0) + r2.get(rc, 0.0)) / 2
        if total != h.get(rc, 0.0):
            checks.fail(f"(p^2 + r^2)/2 at {rc} is {total!r}, H is {h.get(rc, 0.0)!r}")
    checks.lines.append(f"closed forms of {', '.join(CLOSED_FORMS)} and H = (p^2 + r^2)/2 on {len(out.basis)} states")


def check_algebra(out, checks):
    worst = 0.0
    for v in VECTORS:
        x, y, z = (matrix(out, (cartesian_name(v, f), None)) for f in ("x", "iy", "z"))
        square = matrix(out, (v + "^2", None))
        ax, ay, az = abs(x), abs(y), abs(z)
        for what, value, want, bound in (
                (f"[{v}x, i{v}y] + {v}z", x @ y - y @ x, -z, 8 * U * (ax @ ay + ay @ ax) + 2 * U * az),
                (f"{v}x^2 - (i{v}y)^2 + {v}z^2 - {v}^2", x @ x - y @ y + z @ z, square,
                 8 * U * (ax @ ax + ay @ ay + az @ az) + 2 * U * abs(square))):
            diff = (value - want).toarray()
            limit = bound.toarray()
            excess = numpy.abs(diff) - limit
            if (excess > 0).any():
                i, j = numpy.unravel_index(numpy.argmax(excess), diff.shape)
                checks.fail(f"{what} is {diff[i, j]!r} at ({i + 1},{j + 1}), more than its rounding bound "
                            f"{limit[i, j]!r}")
            nonzero = limit > 0
            if nonzero.any():
                worst = max(worst, float((numpy.abs(diff)[nonzero] / limit[nonzero]).max()))
            if (numpy.abs(diff)[~nonzero] != 0).any():
                checks.fail(f"{what} is not 0 where no term contributes")
    checks.lines.append(f"[Vx, iVy] = -Vz and Vx^2 - (iVy)^2 + Vz^2 = V^2 for J, L, S: largest deviation "
                        f"{worst:.2f} of its rounding bound")


def check_adjoints(out, checks):
    def transposed(d, sign=1):
        return {(c, r): sign * v for (r, c), v in d.items()}

    def same(a, b):
        return a.keys() == b.keys() and all(so.same_double(a[k], b[k]) for k in a)

    for op, lam in TENSORS.items():
        for mu in range(-lam, lam + 1):
            plus = out.components[(op, mu)]
            minus = out.components[(op, -mu)]
            if not same(plus, transposed(minus, -1 if mu % 2 else 1)):
                checks.fail(f"{op}: <a|T_{mu}|b> is not (-1)^mu <b|T_{-mu}|a> everywhere")
    for v in VECTORS:
        c = {f: out.components[(cartesian_name(v, f), None)] for f in ("x", "iy", "+", "-")}
        if not same(c["+"], transposed(c["-"])):
            checks.fail(f"{v}+ is not the transpose of {v}-")
        if not same(c["x"], transposed(c["x"])):
            checks.fail(f"{v}x is not symmetric")
        if not same(c["iy"], transposed(c["iy"], -1)):
            checks.fail(f"i{v}y is not antisymmetric")
    checks.lines.append("adjoints: T_mu^+ = (-1)^mu T_-mu for " + ", ".join(TENSORS) +
                        "; V+ = (V-)^T, Vx symmetric, iVy antisymmetric for J, L, S")


def check_scaled(base, other, factor_of, checks, what, exact):
    """other = factor * base element by element; exact: to the bit, else 4e-16 relative."""
    worst = 0.0
    for key in base.components:
        b, o = base.components[key], other.components.get(key, {})
        if b.keys() != o.keys():
            checks.fail(f"{what}: {key} written at other places {sorted(set(b) ^ set(o))[:4]}")
            continue
        for rc, v in b.items():
            factor = factor_of(key[0], base.basis[rc[0] - 1], base.basis[rc[1] - 1])
            if exact:
                want = v * float(factor)
                if not so.same_double(o[rc], want):
                    checks.fail(f"{what}: {key} {rc}: {o[rc]!r}, {factor} x {v!r} = {want!r}")
            else:
                want = mpmath.mpf(v) * factor
                deviation = float(abs(mpmath.mpf(o[rc]) - want) / abs(want))
                worst = max(worst, deviation)
                if deviation > 4e-16:
                    checks.fail(f"{what}: {key} {rc}: {o[rc]!r}, {v!r} x {factor} = {mpmath.nstr(want, 20)} "
                                f"(relative {deviation:.2e})")
    return worst


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--spme", default=os.environ.get("SPME"))
    parser.add_argument("--keep")
    args = parser.parse_args()
    if not args.spme or not os.access(args.spme, os.X_OK):
        print(f"standard_identities_test: no spme program: {args.spme!r}")
        return 1
    started = time.time()
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="standard_identities.") as tmp:
        scratch = args.keep or tmp
        os.makedirs(scratch, exist_ok=True)

        def run(ops, extra, stem):
            out = so.compute_and_read(args.spme, BASIS + ["--ops", ",".join(ops), "--threshold", "0"] + extra,
                                      ops, "json", scratch, stem)
            want = {k for op in ops for k in keys(op)}
            if set(out.components) != want:
                checks.fail(f"{stem}: components {sorted(set(out.components) ^ want, key=str)} differ")
            return out

        base = run(ALL_OPS, [], "base")
        check_closed_forms(base, checks)
        check_algebra(base, checks)
        check_adjoints(base, checks)

        def restricted(out, ops):
            view = so.Output(out.format)
            view.basis = out.basis
            view.components = {k: v for k, v in out.components.items() if k[0] in ops}
            return view

        # --length 2 (exact) and 1.7 (to rounding)
        for length, exact in (("2", True), ("1.7", False)):
            ops = [op for op, k in LENGTH_POWERS.items() if exact or k != 0 and op != "r^1"]
            scaled = run(ops, ["--length", length], f"length_{length}")
            if scaled.meta.get("oscillator_length") != float(length):
                checks.fail(f"--length {length}: the json records oscillator_length "
                            f"{scaled.meta.get('oscillator_length')!r}")
            b = Fraction(length) if exact else mpmath.mpf(length)
            worst = check_scaled(restricted(base, ops), scaled,
                                 lambda op, a, c: b ** LENGTH_POWERS[op], checks, f"--length {length}", exact)
            checks.lines.append(f"--length {length}: " + ", ".join(f"{op} x B^{LENGTH_POWERS[op]}" for op in ops) +
                                (", to the bit" if exact else f", largest relative deviation {worst:.2e}"))

        # --radial-phase infinity
        ops = list(PHASE_CHANGES)
        flipped = run(ops, ["--radial-phase", "infinity"], "infinity")

        def phase_factor(op, a, c):
            return -1 if PHASE_CHANGES[op] and (a[0] + c[0]) % 2 else 1

        check_scaled(restricted(base, ops), flipped, phase_factor, checks, "--radial-phase infinity", True)
        checks.lines.append("--radial-phase infinity: (-1)^(n + n') on " +
                            ", ".join(op for op, f in PHASE_CHANGES.items() if f) + "; none on " +
                            ", ".join(op for op, f in PHASE_CHANGES.items() if not f))
    print("\n".join(checks.lines))
    print(f"standard_identities_test: {time.time() - started:.1f} s")
    if checks.problems:
        print(f"standard_identities_test: {len(checks.problems)} problem(s)")
        return 1
    print("standard_identities_test: every identity holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
