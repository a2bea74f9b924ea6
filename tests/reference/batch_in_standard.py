#!/usr/bin/python3
"""The batch run's eleven operators written in standard m-scheme elements, checked.

What it checks
    docs/conventions.md ("What the batch run's eleven are") writes each of
    Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ and R as a combination of standard m-scheme
    elements <n l j m| O |n' l' j' m'> of r^2 Y_2mu, J+-, Jz, S+-, Sz and of
    the radial integral <n l|r^2|n' l'>.  This script computes those standard
    elements itself, exactly, builds the eleven from them with the formulas
    of that page, and compares every element of the lower triangle of every
    set with the value spme writes:

        SPME compute --deck DIR --format json -o OUT.json --threshold 0

    (exact values, each correctly rounded to the nearest double; threshold 0
    lists every element that is not exactly zero).  An element agrees when
    spme's double is the correctly rounded value of the exact one; an
    element spme does not list must be exactly zero here.  A second run with
    the default thresholds (1e-10, and 1e-7 for R) must list exactly the
    elements whose magnitude reaches them.

    The deck pairs: every folder under tests/data/reference (or --reference
    DIR) and under examples/ that holds tamu.dat and tamur.dat.  A pair whose
    decks hold an orbit that is not a physical state (n < 1, l < 0, jh other
    than l or l + 1, mh outside 1 - jh .. jh) or a field that does not read
    as an integer is skipped with a note; spme compute must refuse it
    (status 1), since exact values exist only for physical states.
    Then two generated deck pairs (fixed seed) with what the stored decks
    lack: every m from j to -j (negative mh), shells listed in random order
    (mh increasing or mixed), oscillator shells up to N = 4 with
    |l - l'| = 4 in one set, and both phase flags in both decks.
    --no-generated leaves them out.  Every exact element is also checked to
    be one term rational * sqrt(rational) * pi^(e/2) with e in 0, -1, -2.

    Before the decks it checks the identities the page marks as checked, on
    the orbits with N <= 3 and every m (check_conventions): the radial
    closed forms and their sign, the spin-first phase, the adjoint,
    m-reversal and exchange relations of Hermitian tensors, Wigner-Eckart in
    both conventions against the 6j formulas, the two forms of the reduced
    element of Y_lam, the Cartesian forms of (Q_mu +- Q_-mu)/2, the
    signature of the combinations (|m> +- eta|-m>)/sqrt2, the batch
    operators read as elements between them, and their symmetry when taken
    above the diagonal.

How the standard elements are computed (nothing shared with src/)
    - States |n l j m> = sum <l m_l 1/2 m_s | j m> |n l m_l> |1/2 m_s>,
      uncoupled explicitly with sympy's clebsch_gordan (orbit first, spin
      second, Condon-Shortley).
    - <l m_l| Y_2mu |l' m_l'> = (-1)^m_l gaunt(l, 2, l', -m_l, mu, m_l')
      (sympy's gaunt: the integral of three Y; Y*_lm = (-1)^m Y_l,-m).
    - L+- on |l m_l> and S+-, Sz on |1/2 m_s> by the ladder formulas;
      J = L + S.
    - Radial functions R_nl = N r^l exp(-r^2/2) L_n^(l+1/2)(r^2), N > 0
      (positive near the origin), the Laguerre polynomial expanded with
      rational coefficients; <n l|r^K|n' l'> term by term with
      int_0^inf r^p exp(-r^2) dr = Gamma((p+1)/2)/2.
    Every value is held exactly, as sum_k c_k sqrt(k) pi^(e/2) with rational
    c_k and square-free k, so zeros are exact; it becomes a double only for
    the comparison, through 200-bit mpmath and one rounding to nearest.

Usage
    /usr/bin/python3 tests/reference/batch_in_standard.py --spme PATH
        [--reference DIR] [--examples DIR] [--no-generated] [--keep DIR]
    PATH defaults to $SPME.  Exit status: 0 every element agrees, 1 a
    disagreement (one line each) or a run that could not be made, 77 sympy
    or mpmath missing (1 instead when SPME_REQUIRE_ALL=1).
"""

import argparse
import functools
import json
import math
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

try:
    import mpmath
    import sympy
    from sympy.physics.wigner import clebsch_gordan, gaunt, wigner_3j, wigner_6j
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"batch_in_standard: needs sympy and mpmath ({error})")
    sys.exit(1 if os.environ.get("SPME_REQUIRE_ALL") == "1" else 77)

mpmath.mp.prec = 200
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def sign(k):
    """(-1)^k for an integer k."""
    return -1 if k % 2 else 1


def half_exponent(twice):
    """The integer k = twice/2, for a sign (-1)^k written with doubled quantities."""
    assert twice % 2 == 0, twice
    return twice // 2


# ---------------------------------------------------------------------------
# Exact numbers: sum_k c_k sqrt(k) pi^(e/2), c_k rational, k square-free.


@functools.lru_cache(maxsize=None)
def square_split(n):
    """n = s^2 k with k square-free; returns (s, k)."""
    s, k = 1, 1
    for p, e in sympy.factorint(n).items():
        s *= p ** (e // 2)
        k *= p ** (e % 2)
    return s, k


class Exact:
    __slots__ = ("terms", "e")

    def __init__(self, terms=None, e=None):
        self.terms = {k: c for k, c in (terms or {}).items() if c != 0}
        self.e = e if self.terms else None

    @staticmethod
    def rational(q):
        return Exact({1: Fraction(q)}, 0)

    @staticmethod
    def signed_sqrt(s, q, e=0):
        """s * sqrt(q) * pi^(e/2) for s = +-1 and a rational q >= 0."""
        q = Fraction(q)
        if q == 0:
            return Exact()
        root, k = square_split(q.numerator * q.denominator)
        return Exact({k: Fraction(s * root, q.denominator)}, e)

    @staticmethod
    def from_sympy(x, e=0):
        """A sympy number of the form +-sqrt(rational) * pi^(e/2)."""
        if x == 0:
            return Exact()
        q = sympy.nsimplify(x ** 2 * sympy.pi ** (-e))
        assert q.is_Rational, (x, e)
        return Exact.signed_sqrt(-1 if x < 0 else 1, Fraction(int(q.p), int(q.q)), e)

    def is_zero(self):
        return not self.terms

    def __add__(self, other):
        if self.is_zero():
            return other
        if other.is_zero():
            return self
        assert self.e == other.e, "adding values with different powers of pi"
        terms = dict(self.terms)
        for k, c in other.terms.items():
            terms[k] = terms.get(k, 0) + c
        return Exact(terms, self.e)

    def __neg__(self):
        return Exact({k: -c for k, c in self.terms.items()}, self.e)

    def __sub__(self, other):
        return self + (-other)

    def __mul__(self, other):
        if isinstance(other, (int, Fraction)):
            return Exact({k: c * other for k, c in self.terms.items()}, self.e)
        if self.is_zero() or other.is_zero():
            return Exact()
        out = Exact()
        for k, c in self.terms.items():
            for h, d in other.terms.items():
                g = math.gcd(k, h)
                out = out + Exact({(k // g) * (h // g): c * d * g}, self.e + other.e)
        return out

    __rmul__ = __mul__

    def mpf(self):
        total = mpmath.mpf(0)
        for k, c in self.terms.items():
            total += mpmath.mpf(c.numerator) / c.denominator * mpmath.sqrt(k)
        return total * mpmath.pi ** (mpmath.mpf(self.e or 0) / 2)

    def double(self):
        """The correctly rounded double (one rounding of a 200-bit value)."""
        return float(self.mpf()) if self.terms else 0.0

    def __eq__(self, other):
        return self.terms == other.terms and self.e == other.e

    def __repr__(self):
        if self.is_zero():
            return "0"
        body = " + ".join(f"({c})*sqrt({k})" for k, c in sorted(self.terms.items()))
        return f"[{body}]*pi^({self.e}/2)"


ZERO = Exact()


# ---------------------------------------------------------------------------
# Building blocks: Clebsch-Gordan, Gaunt, radial integrals.


@functools.lru_cache(maxsize=None)
def cg(two_j1, two_m1, two_j2, two_m2, two_j, two_m):
    """<j1 m1 j2 m2 | j m>, exact (sympy, Condon-Shortley)."""
    if abs(two_m1) > two_j1 or abs(two_m2) > two_j2 or abs(two_m) > two_j:
        return ZERO
    h = lambda t: sympy.Rational(t, 2)  # noqa: E731
    return Exact.from_sympy(clebsch_gordan(h(two_j1), h(two_j2), h(two_j), h(two_m1), h(two_m2), h(two_m)))


@functools.lru_cache(maxsize=None)
def y_between(l, m, lam, mu, lp, mp):
    """<l m| Y_lam,mu |l' m'> = int Y*_lm Y_lam,mu Y_l'm' = (-1)^m gaunt(l, lam, l', -m, mu, m')."""
    if abs(m) > l or abs(mp) > lp or m != mu + mp:
        return ZERO
    return Exact.from_sympy(sign(m) * gaunt(l, lam, lp, -m, mu, mp), -1)


@functools.lru_cache(maxsize=None)
def laguerre_coefficients(n, l):
    """Rational c_i of L_n^(l+1/2)(x) = sum_i c_i x^i."""
    alpha = Fraction(2 * l + 1, 2)
    out = []
    for i in range(n + 1):
        binom = Fraction(1)
        for k in range(1, n - i + 1):
            binom *= (alpha + i + k) / k
        out.append(sign(i) * binom / math.factorial(i))
    return out


def gamma_half_rational(m):
    """Gamma(m + 1/2) / sqrt(pi) = (2m)! / (4^m m!)."""
    return Fraction(math.factorial(2 * m), 4 ** m * math.factorial(m))


@functools.lru_cache(maxsize=None)
def radial(n, l, np_, lp, K):
    """<n l| r^K |n' l'> = int R_nl r^K R_n'l' r^2 dr, radial functions positive near the origin.

    N_nl^2 = 2 n! / Gamma(n + l + 3/2), so N N' = sqrt(4 n! n'! / (g g')) / sqrt(pi)
    with Gamma(n + l + 3/2) = g sqrt(pi); the moments int r^p exp(-r^2) dr
    bring a sqrt(pi) for even p, so the value is rational * sqrt(rational),
    times 1/sqrt(pi) when K + l + l' is odd.
    """
    g = gamma_half_rational(n + l + 1)
    gp = gamma_half_rational(np_ + lp + 1)
    even = (K + l + lp) % 2 == 0
    total = Fraction(0)
    for i, c in enumerate(laguerre_coefficients(n, l)):
        for k, cp in enumerate(laguerre_coefficients(np_, lp)):
            p = l + lp + 2 * i + 2 * k + K + 2
            moment = gamma_half_rational(p // 2) / 2 if even else Fraction(math.factorial((p - 1) // 2), 2)
            total += c * cp * moment
    norm = Exact.signed_sqrt(1, Fraction(4 * math.factorial(n) * math.factorial(np_)) / (g * gp), 0 if even else -1)
    return norm * total


# ---------------------------------------------------------------------------
# Standard m-scheme elements.  An orbit is (n, l, two_j, two_m), n from 0.


@functools.lru_cache(maxsize=None)
def uncoupled(l, two_j, two_m):
    """[(two_ml, two_ms, <l ml 1/2 ms | j m>)] of |l j m>."""
    out = []
    for two_ms in (1, -1):
        two_ml = two_m - two_ms
        c = cg(2 * l, two_ml, 1, two_ms, two_j, two_m)
        if not c.is_zero():
            out.append((two_ml, two_ms, c))
    return out


def orbital_ladder(l, two_ml_from, step):
    """<l, m+step| L_step |l m>, step = +-1 (doubled m given)."""
    m2 = two_ml_from
    if step > 0:
        q = Fraction((2 * l - m2) * (2 * l + m2 + 2), 4)
    else:
        q = Fraction((2 * l + m2) * (2 * l - m2 + 2), 4)
    return Exact.signed_sqrt(1, q)


@functools.lru_cache(maxsize=None)
def standard(op, a, b):
    """<a| op |b> for op in Q0 Q1 Q2 Q-1 Q-2 (r^2 Y_2mu), L+ L- S+ S- Sz J+ J- Jz."""
    na, la, ja, ma = a
    nb, lb, jb, mb = b
    if op.startswith("Q"):
        mu = int(op[1:])
        r = radial(na, la, nb, lb, 2)
        if r.is_zero():
            return ZERO
        total = ZERO
        for mla, msa, ca in uncoupled(la, ja, ma):
            for mlb, msb, cb in uncoupled(lb, jb, mb):
                if msa == msb and mla == mlb + 2 * mu:
                    total = total + ca * cb * y_between(la, mla // 2, 2, mu, lb, mlb // 2)
        return total * r
    if op in ("J+", "J-", "Jz"):
        return standard("L" + op[1], a, b) + standard("S" + op[1], a, b)
    if (na, la) != (nb, lb):
        return ZERO
    total = ZERO
    for mla, msa, ca in uncoupled(la, ja, ma):
        for mlb, msb, cb in uncoupled(lb, jb, mb):
            if op == "L+" and msa == msb and mla == mlb + 2:
                total = total + ca * cb * orbital_ladder(la, mlb, +1)
            elif op == "L-" and msa == msb and mla == mlb - 2:
                total = total + ca * cb * orbital_ladder(la, mlb, -1)
            elif op == "Lz" and msa == msb and mla == mlb:
                total = total + ca * cb * Fraction(mla, 2)
            elif op == "S+" and mla == mlb and (msa, msb) == (1, -1):
                total = total + ca * cb
            elif op == "S-" and mla == mlb and (msa, msb) == (-1, 1):
                total = total + ca * cb
            elif op == "Sz" and mla == mlb and msa == msb:
                total = total + ca * cb * Fraction(msa, 2)
    return total


def combination(op, a, b):
    """The Cartesian and mu-combined forms: Q1+ = (Q1 + Q-1)/2, Q1- = (Q1 - Q-1)/2, ...,
    Sx = (S+ + S-)/2, iSy = (S+ - S-)/2, Jx, iJy likewise."""
    half = Fraction(1, 2)
    if op[0] == "Q" and op[-1] in "+-" and len(op) == 3:
        mu = int(op[1])
        plus, minus = standard(f"Q{mu}", a, b), standard(f"Q{-mu}", a, b)
        return (plus + minus) * half if op[-1] == "+" else (plus - minus) * half
    if op in ("Sx", "Jx"):
        return (standard(op[0] + "+", a, b) + standard(op[0] + "-", a, b)) * half
    if op in ("iSy", "iJy"):
        return (standard(op[1] + "+", a, b) - standard(op[1] + "-", a, b)) * half
    return standard(op, a, b)


# ---------------------------------------------------------------------------
# The batch operators from the standard elements (docs/conventions.md).

BATCH_LABELS = ("Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ")


def kappa(o):
    """(-1)^(l + 1/2 - j): <1/2 m_s l m_l|j m> = kappa <l m_l 1/2 m_s|j m>."""
    return sign(half_exponent(2 * o[1] + 1 - o[2]))


def eta(o):
    """(-1)^(j - 1/2)."""
    return sign(half_exponent(o[2] - 1))


def sigma(o):
    """(-1)^(l - mh), the sign of the projection the batch run lists."""
    return sign(o[1] - (o[3] + 1) // 2)


def flipped(o):
    return (o[0], o[1], o[2], -o[3])


def batch_element(label, a, b, radial_phase):
    """Element (row a, column b) of a batch operator, from standard elements."""
    bb = flipped(b)
    kk = kappa(a) * kappa(b)
    eps = 1 if radial_phase else sign(a[0] + b[0])
    at_half = a[3] == 1 and b[3] == 1  # m = +1/2 in both
    if label == "Y0":
        return (combination("Q0", a, b) + combination("Q0", a, bb) * eta(b)) * (eps * kk)
    if label in ("Y1", "Y2"):
        op = f"Q{label[1]}+"
        return (combination(op, a, b) + combination(op, a, bb) * eta(b)) * (eps * kk)
    if label in ("Y3", "Y4"):
        op = "Q1-" if label == "Y3" else "Q2-"
        return (combination(op, a, b) - combination(op, a, bb) * eta(b)) * (eps * kk * sigma(b))
    if label in ("JX", "JY"):
        jx = standard("J-", a, b) * Fraction(1, 2)
        if at_half:
            jx = jx + standard("J+", a, bb) * Fraction(eta(b), 2)
        return jx if label == "JX" else jx * -sigma(b)
    if label == "SX":
        extra = combination("Sx", a, bb) * eta(b) if at_half else ZERO
        return (combination("Sx", a, b) + extra) * kk
    if label == "SY":
        extra = combination("iSy", a, bb) * eta(b) if at_half else ZERO
        return (combination("iSy", a, b) - extra) * (kk * sigma(b))
    if label == "SZ":
        return combination("Sz", a, b) * (kk * sigma(b))
    raise ValueError(label)


def r_element(a, b, radial_phase):
    """R: the radial integral <n l|r^2|n' l'> whatever j and m, as the radial
    factor of a rank-2 operator: zero unless |l - l'| <= 2 and l + l' even."""
    if abs(a[1] - b[1]) > 2 or (a[1] + b[1]) % 2:
        return ZERO
    eps = 1 if radial_phase else sign(a[0] + b[0])
    return radial(a[0], a[1], b[0], b[1], 2) * eps


# ---------------------------------------------------------------------------
# Decks, read here by their own columns (blanks ignored in an integer field).


class Unreadable(Exception):
    pass


def int_field(text):
    s = text.replace(" ", "")
    if not s:
        return 0
    digits = s[1:] if s[0] in "+-" else s
    if not digits.isdigit():
        raise Unreadable(f"field {text!r}")
    return int(s)


def fields(line, count, skip_first=0):
    line = line.ljust(80)
    return [int_field(line[skip_first + 2 * i: skip_first + 2 * i + 2]) for i in range(count)]


def read_deck(path, pass_one):
    """(counts, phase flag on, spin-extent flag on, [orbits of set 1..4]) with deck numbering."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    pos = 0

    def record():
        nonlocal pos
        if pos >= len(lines):
            raise Unreadable("deck ends early")
        pos += 1
        return lines[pos - 1].rstrip("\r")

    header = fields(record(), 6 if pass_one else 5)
    counts, phase = header[:4], header[4] == 1
    spin_extent = pass_one and header[5] == 1
    sets = []
    for count in counts:
        orbits = []
        if count > 0 or pass_one:
            for r in range(max(1, -(-count // 7))):
                line = record().ljust(70)
                for k in range(7):
                    if len(orbits) < count:
                        orbits.append(tuple(fields(line[10 * k + 2: 10 * k + 10], 4)))
        if pass_one:
            for r in range(max(1, -(-count // 7))):
                record()
        sets.append(orbits)
    return counts, phase, spin_extent, sets


def physical(o):
    n, l, jh, mh = o
    return n >= 1 and l >= 0 and jh >= 1 and jh in (l, l + 1) and 1 - jh <= mh <= jh


def state(o):
    """Deck orbit (n from 1, l, jh, mh) -> (n from 0, l, two_j, two_m)."""
    n, l, jh, mh = o
    return (n - 1, l, 2 * jh - 1, 2 * mh - 1)


def write_deck_pair(folder, sets, phase_one, spin_extent, phase_two):
    os.makedirs(folder, exist_ok=True)

    def orbit_records(orbits):
        rows = []
        for i in range(0, max(len(orbits), 1), 7):
            rows.append("".join("  " + "".join(f"{v:2d}" for v in o) for o in orbits[i:i + 7]))
        return rows

    one = ["".join(f"{len(s):2d}" for s in sets) + f"{int(phase_one):2d}{int(spin_extent):2d}"]
    for s in sets:
        one += orbit_records(s)
        one += ["   0.00000" * min(7, len(s) - i) for i in range(0, max(len(s), 1), 7)]
    two = ["".join(f"{len(s):2d}" for s in sets) + f"{int(phase_two):2d}"]
    for s in sets:
        if s:
            two += orbit_records(s)
    with open(os.path.join(folder, "tamu.dat"), "w") as f:
        f.write("\n".join(one) + "\n")
    with open(os.path.join(folder, "tamur.dat"), "w") as f:
        f.write("\n".join(two) + "\n")


def shell_orbits(n, l, all_m):
    """Deck orbits of the shell (n from 0, l), both j, mh from j + 1/2 down."""
    out = []
    for jh in (l + 1, l) if l > 0 else (1,):
        low = 1 - jh if all_m else 1
        out += [(n + 1, l, jh, mh) for mh in range(jh, low - 1, -1)]
    return out


def oscillator_orbits(big_ns, all_m):
    out = []
    for big_n in big_ns:
        for l in range(big_n, -1, -2):
            out += shell_orbits((big_n - l) // 2, l, all_m)
    return out


def generated_decks(root):
    rng = random.Random(20240611)
    shuffled = lambda orbits: rng.sample(orbits, len(orbits))  # noqa: E731
    pairs = []
    a = os.path.join(root, "generated_all_m")
    write_deck_pair(a, [shuffled(oscillator_orbits([0, 1, 2], True)),
                        shuffled(oscillator_orbits([1, 3], True)),
                        shuffled(oscillator_orbits([0, 2, 4], False)),
                        oscillator_orbits([2], True)], False, False, True)
    pairs.append(a)
    b = os.path.join(root, "generated_phase")
    write_deck_pair(b, [shuffled(oscillator_orbits([0, 2], True)),
                        shuffled(oscillator_orbits([3, 4], False)),
                        [],
                        shuffled(oscillator_orbits([1], True))], True, False, False)
    pairs.append(b)
    return pairs


# ---------------------------------------------------------------------------
# Comparing with spme.


def run_compute(spme, deck, out, extra):
    cmd = [spme, "compute", "--deck", deck, "--format", "json", "-o", out, "--force"] + extra
    done = subprocess.run(cmd, capture_output=True, text=True)
    return done.returncode, done.stderr.strip()


def orbit_name(o):
    n, l, jh, mh = o
    return f"{n - 1}{'spdfghiklmnoqrtuvwxyz'[l] if 0 <= l < 21 else '?'}{2 * jh - 1}/2 m={2 * mh - 1}/2"


class Report:
    def __init__(self):
        self.problems = []
        self.lines = []

    def fail(self, text):
        self.problems.append(text)
        print("FAIL " + text)


def compare_pair(spme, folder, scratch, report):
    if folder.startswith(scratch):
        name = "generated/" + os.path.basename(folder)
    else:
        name = os.path.relpath(folder, REPO) if folder.startswith(REPO + os.sep) else folder
    try:
        deck_one = read_deck(os.path.join(folder, "tamu.dat"), True)
        deck_two = read_deck(os.path.join(folder, "tamur.dat"), False)
        bad = [o for d in (deck_one, deck_two) for s in d[3] for o in s if not physical(o)]
        reason = f"orbit {bad[0]} is not a physical state" if bad else None
    except Unreadable as error:
        reason = f"a deck does not read as orbits ({error})"
    out = os.path.join(scratch, os.path.basename(folder.rstrip("/")) + ".json")
    status, err = run_compute(spme, folder, out, ["--threshold", "0"])
    if reason:
        if status != 1:
            report.fail(f"{name}: spme compute accepted a deck pair with non-physical orbits (status {status})")
        report.lines.append(f"{name}: skipped, {reason}; spme compute refuses it as it should")
        return
    if status != 0:
        report.fail(f"{name}: spme compute failed (status {status}): {err}")
        return
    with open(out) as f:
        doc = json.load(f)
    if doc.get("values") != "exact":
        report.fail(f"{name}: spme did not write exact values ({doc.get('values')})")
    status, err = run_compute(spme, folder, out + ".default.json", [])
    if status != 0:
        report.fail(f"{name}: spme compute with default thresholds failed (status {status}): {err}")
        return
    with open(out + ".default.json") as f:
        default_doc = json.load(f)

    def sets_of(document, deck_name):
        return {s["set"]: s for p in document["passes"] if os.path.basename(p["deck"]) == deck_name
                for s in p["sets"]}

    compared = nonzero = 0
    problems_before = len(report.problems)
    for pass_index, (deck, labels) in enumerate(((deck_one, BATCH_LABELS), (deck_two, ("R",)))):
        counts, phase, spin_extent, sets = deck
        deck_name = "tamu.dat" if pass_index == 0 else "tamur.dat"
        listed = sets_of(doc, deck_name)
        default_listed = sets_of(default_doc, deck_name)
        for set_number, orbits in enumerate(sets, start=1):
            if not orbits:
                if set_number in listed:
                    report.fail(f"{name}: set {set_number} of {'tamu' if pass_index == 0 else 'tamur'}.dat is empty but spme lists it")
                continue
            where = f"{name} {'tamu' if pass_index == 0 else 'tamur'}.dat set {set_number}"
            s = listed.get(set_number)
            if s is None:
                report.fail(f"{where}: missing from spme's output")
                continue
            got_orbits = [(o["n"], o["l"], o["jh"], o["mh"]) for o in s["orbits"]]
            if got_orbits != orbits:
                report.fail(f"{where}: spme read other orbits than the deck holds")
                continue
            if s["radial_phase"] != phase:
                report.fail(f"{where}: radial phase {s['radial_phase']} but the deck's flag is {phase}")
            set_labels = tuple(x for x in labels if not (spin_extent and x in ("SY", "SZ")))
            by_label = {op["label"]: op for op in s["operators"]}
            default_by_label = {op["label"]: op for op in default_listed[set_number]["operators"]}
            if tuple(by_label) != set_labels:
                report.fail(f"{where}: operators {tuple(by_label)}, expected {set_labels}")
            states = [state(o) for o in orbits]
            for label in set_labels:
                got = {(r, c): v for r, c, v in by_label.get(label, {"elements": []})["elements"]}
                threshold = 1e-7 if label == "R" else 1e-10
                got_default = {(r, c) for r, c, v in default_by_label.get(label, {"elements": []})["elements"]}
                for i in range(len(states)):
                    for j in range(i + 1):
                        a, b = states[i], states[j]
                        exact = r_element(a, b, phase) if label == "R" else batch_element(label, a, b, phase)
                        want = exact.double()
                        have = got.pop((i + 1, j + 1), None)
                        compared += 1
                        nonzero += not exact.is_zero()
                        if len(exact.terms) > 1 or exact.e not in (None, 0, -1, -2):
                            report.fail(f"{where} {label} ({i + 1},{j + 1}): {exact} is not "
                                        f"rational * sqrt(rational) * pi^(e/2), e in 0, -1, -2")
                        pair = f"{where} {label} ({i + 1},{j + 1}) [{orbit_name(orbits[i])} | {orbit_name(orbits[j])}]"
                        if exact.is_zero():
                            if have is not None:
                                report.fail(f"{pair}: spme {have!r}, exactly 0 here")
                        elif have is None:
                            report.fail(f"{pair}: spme lists nothing, here {want!r} = {exact}")
                        elif have != want:
                            ulps = abs(have - want) / math.ulp(want)
                            report.fail(f"{pair}: spme {have!r}, here {want!r} ({ulps:.0f} ulp) = {exact}")
                        if ((i + 1, j + 1) in got_default) != (abs(want) >= threshold):
                            report.fail(f"{pair}: with the default threshold {threshold:g} spme "
                                        f"{'lists' if (i + 1, j + 1) in got_default else 'drops'} {want!r}")
                for (r, c) in got:
                    report.fail(f"{where} {label} ({r},{c}): listed by spme outside the lower triangle of the set")
    report.lines.append(f"{name}: {compared} elements, {nonzero} of them not zero: "
                        + ("all agree" if len(report.problems) == problems_before else "disagreements above"))


# ---------------------------------------------------------------------------
# The conventions of docs/conventions.md, checked on N <= 3, every m.


def check_conventions(report):
    def bad(text):
        report.fail("conventions: " + text)

    # radial closed forms, normalisation, sign near the origin
    for n in range(4):
        for l in range(4):
            if radial(n, l, n, l, 0) != Exact.rational(1):
                bad(f"<{n} {l}|{n} {l}> != 1")
            if radial(n, l, n + 1, l, 0) != ZERO:
                bad(f"<{n} {l}|{n + 1} {l}> != 0")
            if radial(n, l, n, l, 2) != Exact.rational(Fraction(4 * n + 2 * l + 3, 2)):
                bad(f"<{n} {l}|r^2|{n} {l}> != 2n + l + 3/2")
            if radial(n, l, n + 1, l, 2) != Exact.signed_sqrt(-1, Fraction((n + 1) * (2 * n + 2 * l + 3), 2)):
                bad(f"<{n} {l}|r^2|{n + 1} {l}> != -sqrt((n+1)(n+l+3/2))")
            if radial(n, l, n + 2, l, 2) != ZERO:
                bad(f"<{n} {l}|r^2|{n + 2} {l}> != 0")
    # the radial function near the origin: N > 0 and L_n(0) > 0
    if any(laguerre_coefficients(n, l)[0] <= 0 for n in range(6) for l in range(6)):
        bad("a radial function is not positive near the origin")
    # powers of pi: r^K between l + l' + K odd carries 1/sqrt(pi)
    if radial(0, 0, 0, 1, 2).e != -1 or radial(0, 0, 0, 2, 2).e != 0:
        bad("powers of pi of the radial integral")

    # spin-first phase of the batch coefficients
    for l in range(5):
        for two_j in (2 * l - 1, 2 * l + 1):
            if two_j < 1:
                continue
            for two_m in range(-two_j, two_j + 1, 2):
                for two_ms in (1, -1):
                    orbit_first = cg(2 * l, two_m - two_ms, 1, two_ms, two_j, two_m)
                    spin_first = cg(1, two_ms, 2 * l, two_m - two_ms, two_j, two_m)
                    if spin_first != orbit_first * kappa((0, l, two_j, two_m)):
                        bad(f"spin-first phase at l={l} j={two_j}/2 m={two_m}/2")

    basis = [state(o) for o in oscillator_orbits([0, 1, 2, 3], True)]
    h = lambda t: sympy.Rational(t, 2)  # noqa: E731

    def spherical(vec, mu, a, b):
        """Spherical components of J, L, S: V_{+1} = -V+/sqrt2, V_0 = Vz, V_{-1} = V-/sqrt2."""
        if mu == 0:
            return standard(vec + "z", a, b)
        root_half = Exact.signed_sqrt(1, Fraction(1, 2))
        return standard(vec + ("+" if mu > 0 else "-"), a, b) * root_half * (-1 if mu > 0 else 1)

    tensors = [("r^2Y_2", 2, lambda mu, a, b: standard(f"Q{mu}", a, b))]
    tensors += [(v, 1, functools.partial(spherical, v)) for v in "JLS"]

    def three_j(ja, two_ma, lam, mu, jb, two_mb):
        return Exact.from_sympy(wigner_3j(h(ja), lam, h(jb), h(-two_ma), mu, h(two_mb)))

    def reduced(name, a, b):
        """<a||T||b> (Edmonds) by the 6j formulas."""
        na, la, ja, _ = a
        nb, lb, jb, _ = b
        root = Exact.signed_sqrt(1, (ja + 1) * (jb + 1))
        if name == "r^2Y_2":
            if (la + lb) % 2:
                return ZERO
            yl = Exact.signed_sqrt(sign(la), Fraction((2 * la + 1) * 5 * (2 * lb + 1), 4), -1)
            yl = yl * Exact.from_sympy(wigner_3j(la, 2, lb, 0, 0, 0))
            six = Exact.from_sympy(wigner_6j(la, h(ja), h(1), h(jb), lb, 2))
            return radial(na, la, nb, lb, 2) * root * six * yl * sign(half_exponent(2 * la + 1 + jb + 4))
        if (na, la) != (nb, lb):
            return ZERO
        if name == "L":
            six = Exact.from_sympy(wigner_6j(la, h(ja), h(1), h(jb), la, 1))
            return root * six * Exact.signed_sqrt(sign(half_exponent(2 * la + 1 + jb + 2)), la * (la + 1) * (2 * la + 1))
        if name == "S":
            six = Exact.from_sympy(wigner_6j(h(1), h(ja), la, h(jb), h(1), 1))
            return root * six * Exact.signed_sqrt(sign(half_exponent(2 * la + 1 + ja + 2)), Fraction(3, 2))
        return reduced("L", a, b) + reduced("S", a, b)

    for name, lam, comp in tensors:
        for a in basis:
            for b in basis:
                for mu in range(-lam, lam + 1):
                    if a[3] != b[3] + 2 * mu:
                        continue
                    value = comp(mu, a, b)
                    # adjoint: <a|T_mu|b> = (-1)^mu <b|T_-mu|a>* (all real here)
                    if value != comp(-mu, b, a) * sign(mu):
                        bad(f"{name}: <a|T_mu|b> != (-1)^mu <b|T_-mu|a> at {a} {b} mu={mu}")
                    # m reversal: <j -m|T_-mu|j' -m'> = (-1)^(j' - j + lam) <j m|T_mu|j' m'>
                    if comp(-mu, flipped(a), flipped(b)) != value * sign(half_exponent(b[2] - a[2]) + lam):
                        bad(f"{name}: m reversal at {a} {b} mu={mu}")
                    # Wigner-Eckart, Edmonds and the Clebsch convention
                    red = reduced(name, a, b)
                    edm = three_j(a[2], a[3], lam, mu, b[2], b[3]) * red * sign(half_exponent(a[2] - a[3]))
                    if value != edm:
                        bad(f"{name}: Wigner-Eckart (Edmonds) at {a} {b} mu={mu}: {value} vs {edm}")
                    cgc = cg(b[2], b[3], 2 * lam, 2 * mu, a[2], a[3])
                    primed = red * Exact.signed_sqrt(1, Fraction(1, a[2] + 1))
                    if value != cgc * primed:
                        bad(f"{name}: Wigner-Eckart (Clebsch) at {a} {b} mu={mu}")
                if name == "r^2Y_2" and (a[1] + b[1]) % 2 == 0:
                    # the j-form of <(l 1/2)j||Y_2||(l' 1/2)j'>
                    jform = Exact.signed_sqrt(sign(half_exponent(b[2] - 1) + 2), Fraction((a[2] + 1) * 5 * (b[2] + 1), 4), -1)
                    jform = jform * Exact.from_sympy(wigner_3j(h(a[2]), 2, h(b[2]), h(-1), 0, h(1)))
                    if reduced(name, a, b) != radial(a[0], a[1], b[0], b[1], 2) * jform:
                        bad(f"j-form of the reduced Y_2 at {a} {b}")
                if name == "J" and a == b:
                    want = Exact.signed_sqrt(1, Fraction(a[2] * (a[2] + 2) * (a[2] + 1), 4))
                    if reduced("J", a, b) != want:
                        bad(f"<j||J||j> at {a}")
                # exchange of a Hermitian tensor: <b||T||a> = (-1)^(j_a - j_b) <a||T||b> (all real)
                if a[3] == a[2] and b[3] == b[2] and \
                        reduced(name, b, a) != reduced(name, a, b) * sign(half_exponent(a[2] - b[2])):
                    bad(f"{name}: exchange of the reduced element at {a} {b}")
            # ladder forms: J+ is the adjoint of J-, so Jx is symmetric and iJy antisymmetric
            for a in basis:
                for b in basis:
                    if name in "JLS" and standard(name + "+", a, b) != standard(name + "-", b, a):
                        bad(f"<a|{name}+|b> != <b|{name}-|a> at {a} {b}")

    # the Cartesian forms of the combinations Q_mu^+- = (Q_mu +- Q_-mu)/2 of Q_mu = r^2 Y_2mu
    # (sympy's Ynm has the Condon-Shortley phase), at a few points
    theta, phi = sympy.symbols("theta phi")
    q = {mu: sympy.Ynm(2, mu, theta, phi).expand(func=True) for mu in range(-2, 3)}
    c5, c15 = sympy.sqrt(5 / (16 * sympy.pi)), sympy.sqrt(15 / (8 * sympy.pi))
    cartesian = {"Q0": (q[0], c5 * (2 * sympy.Symbol("z") ** 2 - sympy.Symbol("x") ** 2 - sympy.Symbol("y") ** 2)),
                 "Q1+": ((q[1] + q[-1]) / 2, -sympy.I * c15 * sympy.Symbol("y") * sympy.Symbol("z")),
                 "Q1-": ((q[1] - q[-1]) / 2, -c15 * sympy.Symbol("x") * sympy.Symbol("z")),
                 "Q2+": ((q[2] + q[-2]) / 2, c15 / 2 * (sympy.Symbol("x") ** 2 - sympy.Symbol("y") ** 2)),
                 "Q2-": ((q[2] - q[-2]) / 2, sympy.I * c15 * sympy.Symbol("x") * sympy.Symbol("y"))}
    for t, f in ((0.3, 1.1), (1.2, -2.0), (2.5, 0.4)):
        r = 1.7
        at = {"x": r * math.sin(t) * math.cos(f), "y": r * math.sin(t) * math.sin(f), "z": r * math.cos(t)}
        for name, (spherical_form, cartesian_form) in cartesian.items():
            lhs = complex(sympy.N(r ** 2 * spherical_form.subs({theta: t, phi: f}), 30))
            rhs = complex(sympy.N(cartesian_form.subs({sympy.Symbol(k): v for k, v in at.items()}), 30))
            if abs(lhs - rhs) > 1e-12:
                bad(f"Cartesian form of {name}: {lhs} vs {rhs}")

    # the two forms of <(l 1/2)j||Y_lam||(l' 1/2)j'> for every rank up to 4 (angular part only)
    for lam in range(5):
        for la in range(5):
            for lb in range(5):
                for ja in (2 * la - 1, 2 * la + 1):
                    for jb in (2 * lb - 1, 2 * lb + 1):
                        if ja < 1 or jb < 1:
                            continue
                        six = Exact.from_sympy(wigner_6j(la, h(ja), h(1), h(jb), lb, lam))
                        yl = Exact.signed_sqrt(sign(la), Fraction((2 * la + 1) * (2 * lam + 1) * (2 * lb + 1), 4), -1)
                        yl = yl * Exact.from_sympy(wigner_3j(la, lam, lb, 0, 0, 0))
                        six_form = six * yl * Exact.signed_sqrt(sign(half_exponent(2 * la + 1 + jb + 2 * lam)),
                                                                (ja + 1) * (jb + 1))
                        if (la + lam + lb) % 2:
                            j_form = ZERO
                        else:
                            j_form = Exact.signed_sqrt(sign(half_exponent(jb - 1) + lam),
                                                       Fraction((ja + 1) * (2 * lam + 1) * (jb + 1), 4), -1)
                            j_form = j_form * Exact.from_sympy(wigner_3j(h(ja), lam, h(jb), h(-1), 0, h(1)))
                        if six_form != j_form:
                            bad(f"the two forms of <l={la} j={ja}/2||Y_{lam}||l'={lb} j'={jb}/2> differ")

    # |phi> = (|m> + eta|-m>)/sqrt2 has signature -i: exp(-i pi Jx)|phi> = -i|phi>,
    # and |phibar> = (|m> - eta|-m>)/sqrt2 has +i (numerically, 50 digits)
    mpmath.mp.dps, saved = 50, mpmath.mp.prec
    for l in range(4):
        for two_j in (2 * l - 1, 2 * l + 1):
            if two_j < 1:
                continue
            ms = list(range(two_j, -two_j - 1, -2))
            orbit = lambda two_m: (0, l, two_j, two_m)  # noqa: E731
            jx = mpmath.matrix([[combination("Jx", orbit(p), orbit(q)).mpf() for q in ms] for p in ms])
            rotation = mpmath.expm(-1j * mpmath.pi * jx)
            for two_m in ms:
                if two_m < 0:
                    continue
                for sb, r in ((1, -1j), (-1, 1j)):
                    v = mpmath.matrix(len(ms), 1)
                    v[ms.index(two_m)] += 1
                    v[ms.index(-two_m)] += sb * eta(orbit(two_m))
                    if mpmath.mnorm(rotation * v - r * v, 1) > mpmath.mpf(10) ** -40:
                        bad(f"signature of the combination at l={l} j={two_j}/2 m={two_m}/2, sign {sb}")
    mpmath.mp.prec = saved

    # the reading through (|m> + eta |-m>)/sqrt2: the first five are
    # eps kappa kappa' <phi_a|O|phi_b>, the others eps kappa kappa' sigma' <phi_a|O|phibar_b>
    def between(op, a, b, sb):
        """<phi_a| op |(b) + sb eta_b (-b)>/sqrt2 over phi_a = (a + eta_a (-a))/sqrt2, doubled away."""
        total = ZERO
        for sa_, a_ in ((1, a), (eta(a), flipped(a))):
            for sb_, b_ in ((1, b), (sb * eta(b), flipped(b))):
                total = total + combination(op, a_, b_) * (sa_ * sb_)
        return total * Fraction(1, 2)

    # JX and JY written as F[Jx] and G[iJy] on the half m_I <= m_J, every m
    for a in basis:
        for b in basis:
            at_half = a[3] == 1 and b[3] == 1
            fx = combination("Jx", a, b) if a[3] <= b[3] else ZERO
            gy = combination("iJy", a, b) if a[3] <= b[3] else ZERO
            if at_half:
                fx = fx + combination("Jx", a, flipped(b)) * eta(b)
                gy = gy - combination("iJy", a, flipped(b)) * eta(b)
            if batch_element("JX", a, b, False) != fx or batch_element("JY", a, b, False) != gy * sigma(b):
                bad(f"JX, JY are not F[Jx], G[iJy] on m_I <= m_J at {a} {b}")

    positive = [o for o in basis if o[3] > 0]
    for a in positive:
        for b in positive:
            for label, op, sb in (("Y0", "Q0", 1), ("Y1", "Q1+", 1), ("Y2", "Q2+", 1), ("SX", "Sx", 1),
                                  ("Y3", "Q1-", -1), ("Y4", "Q2-", -1), ("SY", "iSy", -1), ("SZ", "Sz", -1)):
                for phase in (False, True):
                    if label[0] == "S" and phase:
                        continue
                    eps = 1 if phase else sign(a[0] + b[0])
                    want = between(op, a, b, sb) * (eps * kappa(a) * kappa(b) * (1 if sb > 0 else sigma(b)))
                    if batch_element(label, a, b, phase) != want:
                        bad(f"{label} is not the element between the combinations at {a} {b}")
            if a[3] <= b[3]:  # JX, JY: the half that the batch stores
                if batch_element("JX", a, b, False) != between("Jx", a, b, 1):
                    bad(f"JX is not <phi|Jx|phi> at {a} {b}")
                if batch_element("JY", a, b, False) != between("iJy", a, b, -1) * sigma(b):
                    bad(f"JY is not sigma' <phi|iJy|phibar> at {a} {b}")
            elif not batch_element("JX", a, b, False).is_zero():
                bad(f"JX not zero where the row has the larger m at {a} {b}")
            # the formulas taken above the diagonal: symmetric or antisymmetric matrices
            for labels, parity in ((("Y0", "Y2", "SX", "SY", "SZ"), 1), (("Y1", "Y3", "Y4"), -1)):
                for label in labels:
                    for phase in (False, True):
                        if batch_element(label, b, a, phase) != batch_element(label, a, b, phase) * parity:
                            bad(f"{label} taken at (J, I) is not {parity} times (I, J) at {a} {b}")
    report.lines.append("conventions: radial closed forms, spin-first phase, adjoint, m-reversal and "
                        "exchange relations, Wigner-Eckart (both conventions), both forms of the reduced Y_lam, the "
                        "Cartesian forms of Q_mu^+-, the "
                        "signature of (|m> +- eta|-m>)/sqrt2 and the reading of the batch operators "
                        "through them, on N <= 3 and every m")


def deck_folders(roots, report):
    """The folders directly under each of `roots` that hold a deck pair
    (tamu.dat and tamur.dat), in the order of their names; a missing root
    is reported."""
    folders = []
    for root in roots:
        if not os.path.isdir(root):
            report.fail(f"{root}: no such folder of deck pairs")
            continue
        for entry in sorted(os.listdir(root)):
            folder = os.path.join(root, entry)
            if all(os.path.isfile(os.path.join(folder, f)) for f in ("tamu.dat", "tamur.dat")):
                folders.append(folder)
    return folders


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--spme", default=os.environ.get("SPME"), help="the spme program (default $SPME)")
    parser.add_argument("--reference", default=os.path.join(REPO, "tests", "data", "reference"))
    parser.add_argument("--examples", default=os.path.join(REPO, "examples"))
    parser.add_argument("--no-generated", action="store_true")
    parser.add_argument("--keep", help="write the generated decks and spme's outputs here")
    args = parser.parse_args()
    if not args.spme or not os.access(args.spme, os.X_OK):
        print(f"batch_in_standard: no spme program to run (--spme PATH or $SPME): {args.spme!r}")
        return 1

    report = Report()
    check_conventions(report)
    folders = deck_folders((args.reference, args.examples), report)
    with tempfile.TemporaryDirectory(prefix="batch_in_standard.") as tmp:
        scratch = args.keep or tmp
        os.makedirs(scratch, exist_ok=True)
        if not args.no_generated:
            folders += generated_decks(os.path.join(scratch, "decks"))
        for folder in folders:
            compare_pair(args.spme, folder, scratch, report)
    print("\n".join(report.lines))
    if report.problems:
        print(f"batch_in_standard: {len(report.problems)} disagreement(s)")
        return 1
    print("batch_in_standard: every element agrees with its formula in standard elements")
    return 0


if __name__ == "__main__":
    sys.exit(main())
