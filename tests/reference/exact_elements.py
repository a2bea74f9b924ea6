#!/usr/bin/python3
"""Golden tables of exact single-particle matrix elements, at 50 digits.

What it computes
    For orbits (n, l, jh, mh) of the spherical oscillator basis (oscillator
    length 1, n counted from 1, jh = j + 1/2, mh = m + 1/2) the exact values of
    the eleven operators spme computes: the quadrupole components r^2 Y(2,mu)
    under the labels Y0 Y1 Y3 Y2 Y4, the angular momentum JX JY, the spin
    SX SY SZ, and r^2 (R).  "Exact" means the element formulas spme uses, with
    the same basis states, signs, combinations of components and phase flag,
    but every ingredient exact:
      - Clebsch-Gordan coefficients exact (sympy's rational Racah formula,
        cross-checked below against an independent construction by lowering
        operators);
      - the true pi in the geometric factor sqrt(jh jh' / (20 pi)) of the
        quadrupole elements;
      - the radial factor of r^2 taken as the radial factor of a rank-2
        operator: zero between orbits of opposite parity (l + l' odd), zero
        when |l - l'| > 2 or |N - N'| > 2 (N = 2(n-1) + l), and otherwise
        (-1)^(n + n') times the integral of R_nl(r) r^2 R_n'l'(r) r^2 dr with
        both radial functions positive near the origin.
    The radial integral is computed here by its own route: the normalised
    radial functions N r^l L_n^(l+1/2)(r^2) exp(-r^2/2) are expanded as exact
    polynomials (generalized Laguerre coefficients as rationals) and
    integrated term by term with the Gaussian moments
    int_0^inf r^(2q) exp(-r^2) dr = Gamma(q + 1/2)/2.
    Every element is kept exactly as a sum of rational multiples of square
    roots of square-free integers (the quadrupole elements times 1/sqrt(pi)),
    so an exact zero is recognised exactly.  Values are written with 50
    significant digits (mpmath nstr at 100 digits working precision); an
    exact zero is written as 0.

Tables (tests/data/exact/)
    elements.tsv  label phase n1 l1 jh1 mh1 n2 l2 jh2 mh2 value
                  orbit 1 is the row, orbit 2 the column; phase is the radial
                  phase flag (it only changes Y* and R, which are listed with
                  both values; J and S are listed with phase 0).
    cleb.tsv      two_j1 two_m1 two_j2 two_m2 two_j two_m value
                  <j1 m1 j2 m2 | j m>, j up to 60, exact zeros included.
    radial.tsv    n1 l1 n2 l2 value   (n counted from 0, power 2)
                  the rank-2 radial element defined above, N up to 60.

How to regenerate
    /usr/bin/python3 tests/reference/exact_elements.py --write [--out DIR]
    (well under a minute; the random samples use fixed seeds, so the tables
    come out byte for byte the same).  Needs python3-sympy and python3-mpmath.

How it is checked
    /usr/bin/python3 tests/reference/exact_elements.py --check [--quick]
    validates the building blocks and then the stored tables:
      - Clebsch-Gordan coefficients: hand values, every coefficient with
        j1 <= 7/2, j2 <= 2 against a construction by lowering operators and
        Gram-Schmidt (Condon-Shortley phase), exact orthogonality at j ~ 60;
      - radial factor: N + 3/2 on the diagonal, hand values, the odd-parity
        integrals, the closed Gamma-sum form (both at small n and at large
        N), a numerical quadrature of the radial functions (which fixes the
        sign convention), and the exact closure sum over n' of
        <n l|r^2|n' l>^2 = <n l|r^4|n l>;
      - elements: the hand-worked examples (to 50 digits with the true pi,
        and to 9 digits against printed values that used pi = 3.14159265),
        the quadrupole components against Gaunt integrals of the orbits
        expanded in |l ml>|ms>, the spin algebra [S+, S-] = 2 Sz and
        S^2 = 3/4 in each shell, the symmetry of each operator under the
        exchange of row and column, and the exact
        arithmetic against a 100-digit floating-point evaluation of the same
        formulas (zero exactly where the floating-point value vanishes);
      - the listings of the reference runs (tests/data/reference, decks of
        physical orbits; the maximal deck only without --quick): every
        listed element is the exact value at six digits, except elements
        between orbits of opposite parity (exact zeros) and a few that round
        differently only because the batch run divides by pi = 3.14159265;
        no exact value above the listing threshold is missing;
      - the tables: every line (a sample with --quick) recomputed, and the
        worked examples looked up in elements.tsv.  Exit status 77 means that
    sympy or mpmath is missing (ctest reports a skip), unless
    SPME_REQUIRE_ALL=1, in which case it is a failure.

This script shares no code with src/: it is an independent reference.
"""

import argparse
import functools
import math
import os
import random
import sys
import time
from fractions import Fraction

SKIP = 77
try:
    import mpmath
    from sympy import Rational as SymRational
    from sympy.physics.wigner import clebsch_gordan as sympy_cg
except ImportError as missing:  # pragma: no cover - depends on the machine
    if os.environ.get("SPME_REQUIRE_ALL") == "1":
        print(f"exact_elements: {missing} (SPME_REQUIRE_ALL=1)", file=sys.stderr)
        sys.exit(1)
    print(f"exact_elements: skipped: {missing}", file=sys.stderr)
    sys.exit(SKIP)

WORK_DPS = 100
DIGITS = 50
mpmath.mp.dps = WORK_DPS

LABELS = ("Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ", "R")
QUADRUPOLE = LABELS[:5]


def sign(k):
    """(-1)^k for any integer k."""
    return -1 if k % 2 else 1


# ---------------------------------------------------------------------------
# Exact numbers: sums of rational multiples of square roots of square-free
# integers.

@functools.lru_cache(maxsize=None)
def _small_primes(limit=5000):
    sieve = bytearray([1]) * (limit + 1)
    sieve[0:2] = b"\0\0"
    for p in range(2, math.isqrt(limit) + 1):
        if sieve[p]:
            sieve[p * p::p] = bytearray(len(sieve[p * p::p]))
    return tuple(p for p in range(limit + 1) if sieve[p])


@functools.lru_cache(maxsize=None)
def square_split(n):
    """n = f^2 * t with t square-free; returns (f, t).  n > 0."""
    f, t = 1, 1
    for p in _small_primes():
        if p * p > n:
            break
        if n % p:
            continue
        e = 0
        while n % p == 0:
            n //= p
            e += 1
        f *= p ** (e // 2)
        if e % 2:
            t *= p
    if n > 1:
        r = math.isqrt(n)
        if r * r == n:
            f *= r
        elif n < _small_primes()[-1] ** 2:
            t *= n  # no factor below its square root: a prime
        else:
            from sympy import factorint
            for p, e in factorint(n).items():
                f *= p ** (e // 2)
                if e % 2:
                    t *= p
    return f, t


class Surd:
    """sum of c * sqrt(r): c rational, r a square-free positive integer."""

    __slots__ = ("terms",)

    def __init__(self, terms=None):
        self.terms = {r: c for r, c in (terms or {}).items() if c != 0}

    @staticmethod
    def rational(q):
        return Surd({1: Fraction(q)})

    @staticmethod
    def sqrt(q, s=1):
        """s * sqrt(q) for a rational q >= 0."""
        q = Fraction(q)
        if q == 0:
            return Surd()
        if q < 0:
            raise ValueError("square root of a negative rational")
        # sqrt(a/b) = sqrt(a b) / b
        f, t = square_split(q.numerator * q.denominator)
        return Surd({t: Fraction(s * f, q.denominator)})

    def is_zero(self):
        return not self.terms

    def __add__(self, other):
        out = dict(self.terms)
        for r, c in other.terms.items():
            out[r] = out.get(r, 0) + c
        return Surd(out)

    def __neg__(self):
        return Surd({r: -c for r, c in self.terms.items()})

    def __sub__(self, other):
        return self + (-other)

    def __mul__(self, other):
        if not isinstance(other, Surd):
            return Surd({r: c * other for r, c in self.terms.items()})
        out = {}
        for r1, c1 in self.terms.items():
            for r2, c2 in other.terms.items():
                g = math.gcd(r1, r2)
                r = (r1 // g) * (r2 // g)
                out[r] = out.get(r, 0) + c1 * c2 * g
        return Surd(out)

    __rmul__ = __mul__

    def square(self):
        """The rational square of a single-term surd."""
        assert len(self.terms) <= 1
        return sum((c * c * r for r, c in self.terms.items()), Fraction(0))

    def to_mpf(self):
        return mpmath.fsum(mpmath.mpf(c.numerator) / c.denominator * mpmath.sqrt(r)
                           for r, c in self.terms.items())

    def __repr__(self):
        return " + ".join(f"({c})*sqrt({r})" for r, c in sorted(self.terms.items())) or "0"


# ---------------------------------------------------------------------------
# Clebsch-Gordan coefficients <j1 m1 j2 m2 | j m>, arguments doubled.

def cg_allowed(tj1, tm1, tj2, tm2, tj, tm):
    if min(tj1, tj2, tj) < 0:
        return False
    if tm1 + tm2 != tm:
        return False
    if (tj1 + tm1) % 2 or (tj2 + tm2) % 2 or (tj + tm) % 2:
        return False
    if abs(tm1) > tj1 or abs(tm2) > tj2 or abs(tm) > tj:
        return False
    if (tj1 + tj2 + tj) % 2 or tj > tj1 + tj2 or tj < abs(tj1 - tj2):
        return False
    return True


@functools.lru_cache(maxsize=None)
def cg(tj1, tm1, tj2, tm2, tj, tm):
    """Exact <j1 m1 j2 m2 | j m> (Condon-Shortley) as a one-term Surd."""
    if not cg_allowed(tj1, tm1, tj2, tm2, tj, tm):
        return Surd()
    h = lambda k: SymRational(k, 2)
    v = sympy_cg(h(tj1), h(tj2), h(tj), h(tm1), h(tm2), h(tm))
    if v == 0:
        return Surd()
    sq = v ** 2
    q = Fraction(int(sq.p), int(sq.q))
    return Surd.sqrt(q, -1 if v.is_negative else 1)


def cg_by_lowering(tj1, tj2):
    """All <j1 m1 j2 m2 | j m> for fixed j1, j2 by an independent route:
    the highest state of each j is found in the subspace M = j orthogonal to
    the higher multiplets (phase: <j1 j1 j2 j-j1|j j> > 0), and its lower
    states by the lowering operator.  Exact (Surd) arithmetic.  Returns a
    dict keyed like cg()."""
    def lower_coef(tj, tm):  # J- |j m> = sqrt((j+m)(j-m+1)) |j m-1>
        return Surd.sqrt(Fraction((tj + tm) * (tj - tm + 2), 4))

    states = {}  # (tj, tm) -> {(tm1, tm2): Surd}
    for tj in range(tj1 + tj2, abs(tj1 - tj2) - 1, -2):
        tm = tj
        basis = [(tm1, tm - tm1) for tm1 in range(-tj1, tj1 + 1, 2) if abs(tm - tm1) <= tj2]
        # unknown vector orthogonal to states (tj', tm) with tj' > tj: solve
        # by Gram-Schmidt on the product basis vectors.
        higher = [states[(tjp, tm)] for tjp in range(tj1 + tj2, tj, -2)]
        vec = None
        for b in basis:
            v = {k: Surd.rational(1 if k == b else 0) for k in basis}
            for hvec in higher:
                dot = hvec.get(b, Surd())  # <h|b>
                v = {k: v[k] - dot * hvec.get(k, Surd()) for k in basis}
            if any(not v[k].is_zero() for k in basis):
                vec = v
                break
        norm2 = sum(((vec[k] * vec[k]).to_mpf() for k in basis), mpmath.mpf(0))
        # exact norm: the vector's components are sums of surds; use the
        # exact square of the norm
        n2 = Surd()
        for k in basis:
            n2 = n2 + vec[k] * vec[k]
        assert set(n2.terms) <= {1}, n2
        lead = vec[(tj1, tm - tj1)] if (tj1, tm - tj1) in vec else None
        s = 1 if lead.to_mpf() > 0 else -1
        inv = Surd.sqrt(1 / n2.terms[1], s)
        assert abs(norm2 - n2.to_mpf()) < mpmath.mpf(10) ** -50
        states[(tj, tm)] = {k: vec[k] * inv for k in basis}
        # lower
        while tm > -tj:
            cur = states[(tj, tm)]
            new = {}
            for (tm1, tm2), c in cur.items():
                if tm1 > -tj1:
                    k = (tm1 - 2, tm2)
                    new[k] = new.get(k, Surd()) + c * lower_coef(tj1, tm1)
                if tm2 > -tj2:
                    k = (tm1, tm2 - 2)
                    new[k] = new.get(k, Surd()) + c * lower_coef(tj2, tm2)
            d = lower_coef(tj, tm)
            inv = Surd.sqrt(1 / d.square())
            tm -= 2
            states[(tj, tm)] = {k: v * inv for k, v in new.items()}
    out = {}
    for (tj, tm), vec in states.items():
        for (tm1, tm2), c in vec.items():
            out[(tj1, tm1, tj2, tm2, tj, tm)] = c
    return out


# ---------------------------------------------------------------------------
# Radial factor: exact oscillator radial integrals of r^2.

@functools.lru_cache(maxsize=None)
def laguerre_coefficients(n, l):
    """Coefficients c_i of x^i in L_n^(l+1/2)(x), exact rationals:
    c_i = (-1)^i binom(n + l + 1/2, n - i) / i!."""
    alpha = Fraction(2 * l + 1, 2)
    out = []
    for i in range(n + 1):
        binom = Fraction(1)
        for k in range(1, n - i + 1):
            binom = binom * (alpha + i + k) / k
        out.append(sign(i) * binom / math.factorial(i))
    return tuple(out)


def double_factorial(k):
    return math.prod(range(k, 0, -2)) if k > 0 else 1


def gamma_half_over_sqrt_pi(q):
    """Gamma(q + 1/2) / sqrt(pi) for an integer q >= 0, as a rational."""
    return Fraction(double_factorial(2 * q - 1), 2 ** q)


@functools.lru_cache(maxsize=None)
def radial_integral(n1, l1, n2, l2):
    """int_0^inf R_{n1 l1}(r) r^2 R_{n2 l2}(r) r^2 dr, n counted from 0,
    l1 + l2 even, both functions positive near the origin.

    R_nl = N_nl r^l L_n^(l+1/2)(r^2) exp(-r^2/2),
    N_nl^2 = 2 n! / Gamma(n + l + 3/2)  (normalised: int R^2 r^2 dr = 1)."""
    assert (l1 + l2) % 2 == 0
    c1 = laguerre_coefficients(n1, l1)
    c2 = laguerre_coefficients(n2, l2)
    base = (l1 + l2) // 2 + 2  # r^(l1+l2+4) = r^(2 base)
    # int r^(2q) exp(-r^2) dr = Gamma(q + 1/2) / 2
    moments = [gamma_half_over_sqrt_pi(base + s) / 2 for s in range(n1 + n2 + 1)]
    total = Fraction(0)
    for i, a in enumerate(c1):
        inner = sum((b * moments[i + k] for k, b in enumerate(c2)), Fraction(0))
        total += a * inner
    # N1 N2 = 2 sqrt(n1! n2! / (Gamma(n1+l1+3/2) Gamma(n2+l2+3/2)));
    # the two sqrt(pi) of the Gamma values cancel the sqrt(pi) of the moments.
    norm2 = Fraction(math.factorial(n1) * math.factorial(n2)) / (
        gamma_half_over_sqrt_pi(n1 + l1 + 1) * gamma_half_over_sqrt_pi(n2 + l2 + 1))
    return Surd.sqrt(norm2) * (2 * total)


def radial_integral_mp(n1, l1, n2, l2, power=2):
    """The same integral for any parity, in floating point (checks only)."""
    c1 = laguerre_coefficients(n1, l1)
    c2 = laguerre_coefficients(n2, l2)
    norm = mpmath.sqrt(4 * mpmath.factorial(n1) * mpmath.factorial(n2)
                       / (mpmath.gamma(n1 + l1 + mpmath.mpf(3) / 2)
                          * mpmath.gamma(n2 + l2 + mpmath.mpf(3) / 2)))
    total = mpmath.mpf(0)
    for i, a in enumerate(c1):
        for k, b in enumerate(c2):
            e = l1 + l2 + power + 2 + 2 * (i + k)  # power of r
            total += mpmath.mpf(a.numerator) / a.denominator * b.numerator / b.denominator \
                * mpmath.gamma(mpmath.mpf(e + 1) / 2) / 2
    return norm * total


def radial_element(n1, l1, n2, l2):
    """Radial factor of the rank-2 operators, n counted from 0."""
    if (l1 + l2) % 2 or abs(l1 - l2) > 2 or abs((2 * n1 + l1) - (2 * n2 + l2)) > 2:
        return Surd()
    return radial_integral(n1, l1, n2, l2) * sign(n1 + n2)


# ---------------------------------------------------------------------------
# Elements.  An orbit is (n, l, jh, mh) with n counted from 1.

def physical(orbit):
    n, l, jh, mh = orbit
    return n >= 1 and l >= 0 and jh >= 1 and jh in (l, l + 1) and 1 - jh <= mh <= jh


def quadrupole_elements(row, col, phase):
    """Y0 Y1 Y3 Y2 Y4 between the row and the column orbit, each a Surd
    that multiplies 1/sqrt(pi)."""
    nI, lI, jhI, mhI = row
    nJ, lJ, jhJ, mhJ = col
    tjI, tmI, tjJ, tmJ = 2 * jhI - 1, 2 * mhI - 1, 2 * jhJ - 1, 2 * mhJ - 1
    s_col = -sign(mhJ)
    t_col = sign(lJ)
    c0 = cg(tjI, 1, tjJ, -1, 4, 0)
    radial = radial_element(nI - 1, lI, nJ - 1, lJ)
    geometric = Surd.sqrt(Fraction(jhI * jhJ, 20))  # times 1/sqrt(pi)
    f = radial * (c0 * geometric)
    if phase:
        f = f * sign(nI + nJ)
    out = {}
    for mu in (0, 1, 2):
        a = cg(tjI, tmI, tjJ, -tmJ, 4, 2 * mu)
        b = -(cg(tjI, -tmI, tjJ, tmJ, 4, 2 * mu) * sign(jhI + jhJ))
        c = -(cg(tjI, -tmI, tjJ, -tmJ, 4, 2 * mu) * sign(jhI))
        d = cg(tjI, tmI, tjJ, tmJ, 4, 2 * mu) * sign(jhJ)
        p = (a + b + c + d) * s_col * f
        q = (b - a - c + d) * t_col * f
        if mu == 0:
            out["Y0"] = p
        elif mu == 1:
            out["Y1"], out["Y3"] = p, q
        else:
            out["Y2"], out["Y4"] = p, q
    return out


def spin_angular_elements(row, col):
    """JX JY SX SY SZ between the row and the column orbit (Surds)."""
    nI, l, jhI, mhI = row
    nJ, lJ, jhJ, mhJ = col
    out = {k: Surd() for k in ("JX", "JY", "SX", "SY", "SZ")}
    if nI != nJ or l != lJ:
        return out
    if jhI == jhJ:
        jh = jhI
        if mhJ == mhI + 1:
            # (1/2) sqrt((j + m)(j - m + 1)) with j = jh - 1/2, m = mhJ - 1/2
            out["JX"] = Surd.sqrt(Fraction((jh + mhJ - 1) * (jh - mhJ + 1), 4))
            out["JY"] = -(out["JX"] * sign(l - mhJ))
        elif mhI == mhJ == 1:
            out["JX"] = Surd.rational(Fraction(-sign(jh) * jh, 2))
            out["JY"] = -(out["JX"] * sign(l - mhI))
    tl, tjI, tjJ = 2 * l, 2 * jhI - 1, 2 * jhJ - 1
    tmI, tmJ = 2 * mhI - 1, 2 * mhJ - 1
    s1 = s2 = s3 = Surd()
    if mhI == mhJ - 1:
        s1 = cg(1, 1, tl, tmJ - 1, tjJ, tmJ) * cg(1, -1, tl, tmJ - 1, tjI, tmJ - 2)
    if mhI == mhJ + 1:
        s2 = cg(1, -1, tl, tmJ + 1, tjJ, tmJ) * cg(1, 1, tl, tmJ + 1, tjI, tmJ + 2)
    if mhI == 1 and mhJ == 1:
        s3 = cg(1, -1, tl, 0, tjJ, -1) * cg(1, 1, tl, 0, tjI, 1)
    out["SX"] = ((s1 + s2) - s3 * sign(jhJ)) * Fraction(1, 2)
    out["SY"] = (s3 * sign(l + jhJ - mhJ) + (s1 - s2) * sign(l - mhI)) * Fraction(1, 2)
    if mhI == mhJ:
        t = cg(1, 1, tl, tmI - 1, tjI, tmI) * cg(1, 1, tl, tmI - 1, tjJ, tmI) \
            - cg(1, -1, tl, tmI + 1, tjI, tmI) * cg(1, -1, tl, tmI + 1, tjJ, tmI)
        out["SZ"] = t * Fraction(sign(l - mhJ), 2)
    return out


def exact_elements(row, col, phase):
    """label -> (Surd, over_sqrt_pi) for all eleven operators."""
    if not (physical(row) and physical(col)):
        raise ValueError(f"not a physical orbit: {row} or {col}")
    out = {k: (v, True) for k, v in quadrupole_elements(row, col, phase).items()}
    out.update({k: (v, False) for k, v in spin_angular_elements(row, col).items()})
    r = radial_element(row[0] - 1, row[1], col[0] - 1, col[1])
    out["R"] = (r * sign(row[0] + col[0]) if phase else r, False)
    return out


# Floating-point evaluation of the same formulas, term by term, for the
# consistency check of the exact arithmetic.

def cg_mp(*args):
    return cg(*args).to_mpf()


def quadrupole_mp(row, col, phase):
    nI, lI, jhI, mhI = row
    nJ, lJ, jhJ, mhJ = col
    tjI, tmI, tjJ, tmJ = 2 * jhI - 1, 2 * mhI - 1, 2 * jhJ - 1, 2 * mhJ - 1
    if (lI + lJ) % 2 or abs(lI - lJ) > 2 or abs(2 * nI + lI - 2 * nJ - lJ) > 2:
        rad = mpmath.mpf(0)
    else:
        rad = sign(nI + nJ) * radial_integral_mp(nI - 1, lI, nJ - 1, lJ)
    f = rad * cg_mp(tjI, 1, tjJ, -1, 4, 0) * mpmath.sqrt(mpmath.mpf(jhI * jhJ) / 20 / mpmath.pi)
    if phase:
        f *= sign(nI + nJ)
    out, scale = {}, abs(f)
    for mu in (0, 1, 2):
        a = cg_mp(tjI, tmI, tjJ, -tmJ, 4, 2 * mu)
        b = -sign(jhI + jhJ) * cg_mp(tjI, -tmI, tjJ, tmJ, 4, 2 * mu)
        c = -sign(jhI) * cg_mp(tjI, -tmI, tjJ, -tmJ, 4, 2 * mu)
        d = sign(jhJ) * cg_mp(tjI, tmI, tjJ, tmJ, 4, 2 * mu)
        p = (a + b + c + d) * -sign(mhJ) * f
        q = (b - a - c + d) * sign(lJ) * f
        for lab, v in ((("Y0", "Y1", "Y2")[mu], p), (("", "Y3", "Y4")[mu], q)):
            if lab:
                out[lab] = (v, scale * (abs(a) + abs(b) + abs(c) + abs(d)))
    return out


def value_text(value, over_sqrt_pi):
    if value.is_zero():
        return "0"
    v = value.to_mpf()
    if over_sqrt_pi:
        v = v / mpmath.sqrt(mpmath.pi)
    return mpmath.nstr(v, DIGITS)


# ---------------------------------------------------------------------------
# Bases and samples.

def basis(max_quanta, all_m):
    """Physical orbits with 2(n-1) + l <= max_quanta, in a fixed order:
    by N, l, jh, then mh decreasing."""
    out = []
    for big_n in range(max_quanta + 1):
        for l in range(big_n % 2, big_n + 1, 2):
            n = (big_n - l) // 2 + 1
            for jh in (l, l + 1):
                if jh < 1:
                    continue
                low = 1 - jh if all_m else 1
                for mh in range(jh, low - 1, -1):
                    out.append((n, l, jh, mh))
    return out


def quanta(orbit):
    return 2 * (orbit[0] - 1) + orbit[1]


def y_candidate(a, b):
    ma, mb = 2 * a[3] - 1, 2 * b[3] - 1
    return (abs(a[1] - b[1]) <= 2 and abs(quanta(a) - quanta(b)) <= 2
            and (abs(ma - mb) <= 4 or abs(ma + mb) <= 4))


def sample_pairs(orbits, rng, count_y, count_js):
    """Pairs (row, column) with candidates for non-zero elements: count_y for
    the quadrupole and r^2 (a third of them of opposite parity), count_js
    within one shell (n, l) (some with projections far apart)."""
    by_shell = {}
    for o in orbits:
        by_shell.setdefault((o[0], o[1]), []).append(o)
    shells = sorted(by_shell)
    pairs = []
    while len(pairs) < count_y:
        a = rng.choice(orbits)
        want_odd = len(pairs) % 3 == 2
        near = [s for s in shells
                if abs(s[1] - a[1]) <= 2 and abs(2 * (s[0] - 1) + s[1] - quanta(a)) <= 2
                and ((s[1] - a[1]) % 2 == 1) == want_odd]
        if not near:
            continue
        cands = [b for b in by_shell[rng.choice(near)] if y_candidate(a, b)]
        if cands:
            b = rng.choice(cands)
            pairs.append((a, b) if rng.random() < 0.75 else (b, a))
    while len(pairs) < count_y + count_js:
        a = rng.choice(orbits)
        shell = by_shell[(a[0], a[1])]
        kind = len(pairs) % 5
        if kind == 4:  # projections too far apart: stored zeros of SX, SY
            cands = [b for b in shell if abs(b[3] - a[3]) >= 2]
        elif kind in (0, 1):  # the Jx/Jy step up, and the m = +-1/2 pair
            cands = [b for b in shell if b[2] == a[2] and
                     (b[3] == a[3] + 1 or (kind == 1 and a[3] == 1 and b[3] == 1))]
        else:
            cands = [b for b in shell if abs(b[3] - a[3]) <= 1]
        if cands:
            pairs.append((a, rng.choice(cands)))
    return pairs


def element_lines(row, col, labels=LABELS):
    lines = []
    for phase in (0, 1):
        values = exact_elements(row, col, phase)
        for lab in labels:
            if phase == 1 and lab not in QUADRUPOLE and lab != "R":
                continue
            v, over = values[lab]
            fields = [lab, str(phase), *map(str, row), *map(str, col), value_text(v, over)]
            lines.append("\t".join(fields))
    return lines


def y_zero_hunt(orbits, limit):
    """Pairs of orbits in one shell-pair neighbourhood whose Y0 vanishes by
    a zero of a Clebsch-Gordan coefficient <j m j -m | 2 0> (3 m^2 = j(j+1))."""
    out = []
    for o in orbits:
        j2, m2 = 2 * o[2] - 1, 2 * o[3] - 1
        if j2 > 1 and 3 * m2 * m2 == j2 * (j2 + 2) and len(out) < limit:
            out.append((o, o))
    return out


def generate_elements():
    header = [
        "# Exact single-particle matrix elements (oscillator length 1), 50 significant digits.",
        "# Columns: label phase n1 l1 jh1 mh1 n2 l2 jh2 mh2 value; orbit 1 is the row, orbit 2 the column;",
        "# n counted from 1, jh = j + 1/2, mh = m + 1/2; phase is the radial phase flag: it changes Y* and R,",
        "# which are listed with both flags; JX JY SX SY SZ do not depend on it and are listed with phase 0.",
        "# Quadrupole with the true pi; quadrupole and R zero between orbits of opposite parity.",
        "# value 0 is an exact zero.  Written by tests/reference/exact_elements.py --write.",
    ]
    lines = []
    seen = set()

    def add(row, col, labels=LABELS):
        if (row, col) in seen:
            return
        seen.add((row, col))
        lines.extend(element_lines(row, col, labels))

    # 1. every pair of the small basis N <= 2 with all m: row >= column in
    #    basis order, all operators; then a few pairs with row < column.
    small = basis(2, True)
    for i, row in enumerate(small):
        for col in small[:i + 1]:
            add(row, col)
    rng = random.Random(14)
    upper = [(small[i], small[k]) for i in range(len(small)) for k in range(i + 1, len(small))]
    for row, col in rng.sample(upper, 40):
        add(row, col)
    # 2. random pairs with candidates for non-zero elements from larger bases.
    #    The quadrupole samples list the quadrupole and R, the shell samples
    #    the angular momentum and spin.
    for big_n, count_y, count_js in ((12, 60, 40), (20, 45, 30), (30, 45, 30)):
        for all_m in (False, True):
            orbits = basis(big_n, all_m)
            rng = random.Random(1000 * big_n + all_m)
            pairs = sample_pairs(orbits, rng, count_y, count_js)
            for row, col in pairs[:count_y]:
                add(row, col, QUADRUPOLE + ("R",))
            for row, col in pairs[count_y:]:
                add(row, col, LABELS[5:10])
    # 3. the orbits of the hand-worked examples, every ordered pair.
    #    And a pair of the maximal reference deck whose six-digit listing
    #    differs from the exact value only through the batch run's pi.
    for group in (((1, 1, 2, 2), (1, 1, 2, 1), (1, 1, 1, 1)), ((1, 2, 3, 1), (2, 0, 1, 1)),
                  ((1, 1, 2, 1), (1, 0, 1, 1)), ((2, 4, 5, 3), (1, 6, 6, 2))):
        for row in group:
            for col in group:
                add(row, col)
    # 4. zeros by cancellation of a Clebsch-Gordan coefficient.
    for row, col in y_zero_hunt(basis(30, True), 8):
        add(row, col)
    return header, lines


def generate_cleb():
    header = ["# <j1 m1 j2 m2 | j m> (Condon-Shortley), 50 significant digits; 0 is an exact zero.",
              "# Columns: two_j1 two_m1 two_j2 two_m2 two_j two_m value (all doubled).",
              "# Written by tests/reference/exact_elements.py --write."]
    rng = random.Random(2101)
    rows = []
    seen = set()

    def add(*k):
        if k in seen:
            return
        seen.add(k)
        v = cg(*k)
        rows.append("\t".join([*map(str, k), value_text(v, False)]))

    # every coefficient with j1, j2, j <= 2
    for tj1 in range(5):
        for tj2 in range(5):
            for tj in range(abs(tj1 - tj2), min(tj1 + tj2, 4) + 1, 2):
                for tm1 in range(-tj1, tj1 + 1, 2):
                    for tm2 in range(-tj2, tj2 + 1, 2):
                        if abs(tm1 + tm2) <= tj:
                            add(tj1, tm1, tj2, tm2, tj, tm1 + tm2)
    # the families the elements use, j up to 60
    for _ in range(300):  # spin coupling <1/2 s l ml | j m>
        tl = 2 * rng.randint(0, 60)
        tj = tl + rng.choice((-1, 1)) if tl else 1
        tm = rng.randrange(-tj, tj + 1, 2)
        ts = rng.choice((-1, 1))
        add(1, ts, tl, tm - ts, tj, tm)
    for _ in range(400):  # rank 2 <j m j' m' | 2 mu>
        tj1 = 2 * rng.randint(0, 59) + 1
        tj2 = tj1 + rng.choice((-4, -2, 0, 2, 4))
        if tj2 < 1:
            continue
        tmu = rng.choice((0, 2, 4, -2))
        tm1 = rng.randrange(-tj1, tj1 + 1, 2)
        add(tj1, tm1, tj2, tmu - tm1, 4, tmu)
    for _ in range(400):  # general, large
        tj1, tj2 = rng.randint(0, 120), rng.randint(0, 120)
        low, high = abs(tj1 - tj2), min(tj1 + tj2, 120)
        tj = rng.randrange(low, high + 1, 2)
        tm1 = rng.randrange(-tj1, tj1 + 1, 2)
        tm = rng.randrange(-tj, tj + 1, 2)
        add(tj1, tm1, tj2, tm - tm1, tj, tm)
    # exact zeros that are not selection rules: 3 m^2 = j(j+1) in
    # <j m j -m | 2 0>, and <l 0 l 0 | L 0> with 2l + L odd
    for tj in range(1, 121, 2):
        for tm in range(-tj, tj + 1, 2):
            if 3 * tm * tm == tj * (tj + 2):
                add(tj, tm, tj, -tm, 4, 0)
    for tl in (2, 10, 40, 60):
        add(tl, 0, tl, 0, tl, 0)
    # selection-rule zeros
    for k in ((2, 0, 2, 0, 2, 2), (2, 2, 2, 0, 6, 2), (1, 1, 1, 1, 1, 1), (60, 0, 60, 0, 122, 0),
              (3, 5, 1, 1, 2, 6)):
        add(*k)
    return header, rows


def generate_radial():
    header = ["# Radial factor of the rank-2 operators: (-1)^(n1+n2) int R1 r^2 R2 r^2 dr,",
              "# R positive near the origin, oscillator length 1; zero for l1 + l2 odd,",
              "# |l1 - l2| > 2 or |N1 - N2| > 2 (N = 2n + l).  n counted from 0.",
              "# Columns: n1 l1 n2 l2 value; 0 is an exact zero.",
              "# Written by tests/reference/exact_elements.py --write."]
    rows = []
    states = [(n, l) for big_n in range(61) for l in range(big_n % 2, big_n + 1, 2)
              for n in [(big_n - l) // 2]]
    index = {s: i for i, s in enumerate(states)}
    for (n1, l1) in states:
        for dn in (-2, -1, 0, 1, 2):
            for dl in (-2, 0, 2):
                s2 = (n1 + dn, l1 + dl)
                if s2 not in index or index[s2] > index[(n1, l1)]:
                    continue
                v = radial_element(n1, l1, *s2)
                if v.is_zero() and not (abs(2 * dn + dl) > 2):
                    raise AssertionError(f"unexpected zero radial element {(n1, l1, s2)}")
                if abs(2 * dn + dl) > 2:
                    continue
                rows.append("\t".join(map(str, (n1, l1, *s2))) + "\t" + value_text(v, False))
    # exact zeros: opposite parity, out of range, and a row < column sample
    for k in ((0, 1, 0, 0), (1, 1, 1, 0), (10, 3, 10, 2), (29, 1, 30, 0), (0, 0, 0, 4),
              (2, 0, 0, 0), (1, 1, 0, 0), (29, 2, 30, 2), (0, 0, 1, 0), (0, 0, 0, 2), (21, 8, 20, 10),
              (29, 0, 29, 2), (1, 58, 0, 60)):
        rows.append("\t".join(map(str, k)) + "\t" + value_text(radial_element(*k), False))
    assert len({r.rsplit("\t", 1)[0] for r in rows}) == len(rows), "a radial pair listed twice"
    return header, rows


def write_table(path, header, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write("\n".join(header + rows) + "\n")
    os.replace(tmp, path)


# ---------------------------------------------------------------------------
# The listings of the reference runs (tests/data/reference), read here with
# a parser of their own: for decks of physical orbits every listed element
# must be the exact value at six digits, apart from the two known
# approximations of the batch arithmetic, and no element the exact values
# put above the listing threshold may be missing.

def _fields(text, width, count):
    return [int(text[i * width:(i + 1) * width].strip() or 0) for i in range(count)]


def _orbit_records(lines, pos, count):
    records = -(-count // 7) if count > 0 else 1
    orbits = []
    for r in range(records):
        line = lines[pos + r].ljust(70)
        for k in range(7):
            if len(orbits) < count:
                orbits.append(tuple(_fields(line[10 * k + 2:10 * k + 10], 2, 4)))
    return orbits, pos + records


def _listing_entries(line):
    out = []
    for k in range(4):
        f = line[17 * k:17 * k + 17]
        if int(f[0:2]):
            out.append((int(f[0:2]), int(f[2:4]), float(f[4:17].replace("D", "E"))))
    return out


def _read_run(folder):
    """Orbit sets, flags and listed elements {(set, label, row, col): value}."""
    lines = open(os.path.join(folder, "tamu.dat")).read().split("\n")
    head = _fields(lines[0].ljust(12), 2, 6)
    counts, phase, spin = head[:4], head[4] == 1, head[5] == 1
    pos, sets = 1, []
    for n in counts:
        orbits, pos = _orbit_records(lines, pos, n)
        pos += -(-n // 7) if n > 0 else 1  # orbit values
        sets.append(orbits)
    out = open(os.path.join(folder, "povel1.dat")).read().split("\n")
    listed, p = {}, 0

    def take(si, labels):
        nonlocal p
        while p < len(out) and len(out[p]) >= 72 and out[p][68:70].strip() in labels:
            for r, c, v in _listing_entries(out[p]):
                listed[(si, out[p][68:70].strip(), r, c)] = v
            p += 1

    for si, n in enumerate(counts):
        p += -(-n // 7) if n > 0 else 1  # orbit echo
        take(si, ("Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY"))
        p += -(-n // 18) if n > 0 else 1  # projection table
        take(si, ("SX", "SY", "SZ"))
        p += -(-n // 6) if n > 0 else 1  # orbit values
    lines2 = open(os.path.join(folder, "tamur.dat")).read().split("\n")
    head2 = _fields(lines2[0].ljust(10), 2, 5)
    pos, sets2 = 1, []
    for n in head2[:4]:
        if n > 0:
            orbits, pos = _orbit_records(lines2, pos, n)
        else:
            orbits = []
        sets2.append(orbits)
    pending = [si for si, orbits in enumerate(sets2) if orbits]
    for line in filter(None, open(os.path.join(folder, "povel2.dat")).read().split("\n")):
        for r, c, v in _listing_entries(line):
            listed[(pending[0], "R", r, c)] = v
        if int(line[69:72]) == 0:
            pending.pop(0)
    return sets, phase, spin, sets2, head2[4] == 1, listed


def check_reference_runs(ck, quick):
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "reference"))
    # the quadrupole block of the batch run divides by pi = 3.14159265
    truncated = mpmath.sqrt(mpmath.pi / mpmath.mpf("3.14159265"))
    six = lambda x: float("%.5e" % x)
    summary = {"listed": 0, "opposite parity": 0, "pi rounding": 0}
    for case in sorted(os.listdir(root)):
        folder = os.path.join(root, case)
        if not os.path.isdir(folder) or (quick and case == "max"):
            continue
        sets, phase, spin, sets2, phase2, listed = _read_run(folder)
        if not all(physical(o) for s in sets for o in s):
            continue
        labels = LABELS[:8] if spin else LABELS[:10]
        pairs = [(si, orbits, labels, phase, 1e-10) for si, orbits in enumerate(sets)]
        # pass two reads n and l only
        pairs += [(si, [(o[0], o[1], max(o[1], 1), 1) for o in orbits], ("R",), phase2, 1e-7)
                  for si, orbits in enumerate(sets2)]
        for si, orbits, labs, ph, threshold in pairs:
            for i, a in enumerate(orbits):
                for j, b in enumerate(orbits[:i + 1]):
                    values = exact_elements(a, b, ph)
                    for lab in labs:
                        v, over = values[lab]
                        x = v.to_mpf() / (mpmath.sqrt(mpmath.pi) if over else 1)
                        key = (si, lab, i + 1, j + 1)
                        if key not in listed:
                            ck.true(f"{case} {key}: exact {mpmath.nstr(x, 8)} not listed", abs(x) < threshold)
                            continue
                        summary["listed"] += 1
                        if (a[1] + b[1]) % 2 and (lab in QUADRUPOLE or lab == "R"):
                            summary["opposite parity"] += 1
                            ck.true(f"{case} {key}: exact zero", v.is_zero())
                            continue
                        if six(x) != listed[key] and over:
                            summary["pi rounding"] += 1
                            x = x * truncated
                        ck.true(f"{case} {key}: listed {listed[key]}, exact {mpmath.nstr(x, 12)}",
                                six(x) == listed[key])
    return summary


# ---------------------------------------------------------------------------
# Self-check.

class Checker:
    def __init__(self):
        self.failures = 0
        self.count = 0

    def close(self, what, got, want, tol=mpmath.mpf(10) ** -45):
        self.count += 1
        got, want = mpmath.mpf(got), mpmath.mpf(want)
        if abs(got - want) > tol * max(1, abs(want)):
            self.failures += 1
            print(f"FAIL {what}: got {mpmath.nstr(got, 20)}, want {mpmath.nstr(want, 20)}")

    def true(self, what, cond):
        self.count += 1
        if not cond:
            self.failures += 1
            print(f"FAIL {what}")


def parse_value(text):
    return mpmath.mpf(0) if text == "0" else mpmath.mpf(text)


def self_check(quick, table_dir):
    ck = Checker()
    sq = mpmath.sqrt
    pi = mpmath.pi

    # Clebsch-Gordan: hand values, then an independent construction.
    for k, want in (((1, 1, 1, -1, 2, 0), 1 / sq(2)), ((1, 1, 1, -1, 0, 0), 1 / sq(2)),
                    ((1, -1, 1, 1, 0, 0), -1 / sq(2)), ((2, 0, 2, 0, 0, 0), -1 / sq(3)),
                    ((2, 2, 2, -2, 0, 0), 1 / sq(3)), ((3, 3, 3, -3, 0, 0), mpmath.mpf(1) / 2),
                    ((1, 1, 2, 0, 1, 1), 1 / sq(3)), ((1, -1, 2, 0, 1, -1), -1 / sq(3)),
                    ((1, 1, 2, 0, 3, 1), sq(mpmath.mpf(2) / 3)), ((1, 1, 2, 2, 3, 3), 1),
                    ((0, 0, 0, 0, 0, 0), 1), ((2, 2, 0, 0, 2, 2), 1), ((0, 2, 2, 0, 2, 2), 0),
                    ((2, 2, 2, 0, 2, 0), 0), ((2, 0, 2, 0, 6, 0), 0), ((2, 1, 2, 0, 2, 1), 0)):
        ck.close(f"cg{k}", cg(*k).to_mpf(), want)
    for tj1 in range(0, 6 if quick else 8):
        for tj2 in range(0, 5):
            for k, v in cg_by_lowering(tj1, tj2).items():
                ck.true(f"cg{k} by lowering operators", (cg(*k) - v).is_zero())
    # orthogonality at large j, exactly: sum_m1 <j1 m1 j2 m-m1|j m>^2 = 1
    rng = random.Random(7)
    for _ in range(3 if quick else 12):
        tj1, tj2 = rng.randint(60, 120), rng.randint(1, 20)
        tj = rng.randrange(abs(tj1 - tj2), tj1 + tj2 + 1, 2)
        tm = rng.randrange(-tj, tj + 1, 2)
        total = sum((cg(tj1, tm1, tj2, tm - tm1, tj, tm).square()
                     for tm1 in range(-tj1, tj1 + 1, 2)), Fraction(0))
        ck.true(f"orthogonality j1={tj1}/2 j2={tj2}/2 j={tj}/2", total == 1)
        # and two different j give orthogonal columns
        if tj + 2 <= tj1 + tj2 and abs(tm) <= tj:
            dot = Surd()
            for tm1 in range(-tj1, tj1 + 1, 2):
                dot = dot + cg(tj1, tm1, tj2, tm - tm1, tj, tm) * cg(tj1, tm1, tj2, tm - tm1, tj + 2, tm)
            ck.true(f"orthogonal columns j1={tj1}/2 j2={tj2}/2", dot.is_zero())

    # Radial: normalisation, hand values, the closed form with its sign, and a
    # numerical quadrature of the radial functions themselves.
    for n, l in ((0, 0), (1, 0), (1, 2), (3, 1), (5, 4)):
        ck.true(f"diagonal r^2 ({n},{l}) = N + 3/2",
                (radial_element(n, l, n, l) - Surd.rational(Fraction(4 * n + 2 * l + 3, 2))).is_zero())
    for k, want in (((1, 0, 0, 0), sq(1.5)), ((0, 1 - 1, 1, 0), sq(1.5)), ((0, 2, 0, 0), sq(3.75)),
                    ((0, 0, 0, 2), sq(3.75)), ((1, 0, 0, 2), sq(10)), ((0, 0, 0, 4), 0),
                    ((2, 0, 0, 0), 0), ((4, 0, 0, 0), 0), ((1, 1, 0, 0), 0), ((0, 1, 0, 0), 0),
                    ((1, 1, 1, 0), 0)):
        ck.close(f"radial{k}", radial_element(*k).to_mpf(), want)
    # full integral of opposite parity, as the untruncated odd sum gives it
    ck.close("odd integral (0,1,0,0)", radial_integral_mp(0, 1, 0, 0), mpmath.mpf("1.8426354638471232"),
             mpmath.mpf(10) ** -15)
    ck.close("odd integral (1,1,1,0)", radial_integral_mp(1, 1, 1, 0), mpmath.mpf("3.568248232305542"),
             mpmath.mpf(10) ** -15)

    def closed_form(n1, l1, n2, l2):  # even case, Gamma values in mpmath
        a, b = 2 + l2 - l1, 2 + l1 - l2
        t1, t2 = a // 2, b // 2
        f = mpmath.factorial
        w = sq(f(n1) * f(n2) / (mpmath.gamma(n1 + l1 + 1.5) * mpmath.gamma(n2 + l2 + 1.5))) * f(t1) * f(t2)
        s = mpmath.mpf(0)
        for sig in range(max(0, n1 - t1, n2 - t2), min(n1, n2) + 1):
            s += mpmath.gamma(sig + mpmath.mpf(2 + l1 + l2) / 2 + 1.5) / (
                f(sig) * f(n1 - sig) * f(n2 - sig) * f(sig + t1 - n1) * f(sig + t2 - n2))
        return w * s

    def quadrature(n1, l1, n2, l2):
        def rad(n, l, r):
            norm = sq(2 * mpmath.factorial(n) / mpmath.gamma(n + l + 1.5))
            return norm * r ** l * mpmath.laguerre(n, l + 0.5, r * r) * mpmath.exp(-r * r / 2)
        with mpmath.workdps(30):
            return mpmath.quad(lambda r: rad(n1, l1, r) * r ** 4 * rad(n2, l2, r), [0, 3, 6, mpmath.inf])

    for n1 in range(4 if quick else 7):
        for l1 in range(5 if quick else 7):
            for n2 in range(n1 + 1):
                for l2 in range(l1 % 2, 7, 2):
                    if abs(l1 - l2) > 2 or abs(2 * n1 + l1 - 2 * n2 - l2) > 2:
                        continue
                    ck.close(f"closed form ({n1},{l1},{n2},{l2})", radial_element(n1, l1, n2, l2).to_mpf(),
                             closed_form(n1, l1, n2, l2), mpmath.mpf(10) ** -60)
                    if n1 <= 2:
                        ck.close(f"quadrature ({n1},{l1},{n2},{l2})",
                                 sign(n1 + n2) * quadrature(n1, l1, n2, l2),
                                 radial_element(n1, l1, n2, l2).to_mpf(), mpmath.mpf(10) ** -20)

    # Closure in the l-diagonal channel, exactly: r^2 connects (n, l) only to
    # (n - 1, l), (n, l), (n + 1, l), so the sum of the squares of those
    # elements is <n l| r^4 |n l> = (3/2) N^2 + (9/2) N + 15/4 - l(l+1)/2.
    top = 30 if quick else 60
    for n in range(top // 2 + 1):
        for l in range(top - 2 * n + 1):
            big_n = 2 * n + l
            total = sum((radial_element(n, l, k, l).square() for k in (n - 1, n, n + 1) if k >= 0),
                        Fraction(0))
            ck.true(f"closure of r^2 at ({n},{l})", total == Fraction(3, 2) * big_n ** 2
                    + Fraction(9, 2) * big_n + Fraction(15, 4) - Fraction(l * (l + 1), 2))
    # the closed form (a sum of positive terms) against the integral (a sum
    # with heavy cancellation) at large N
    rng = random.Random(23)
    for _ in range(10 if quick else 60):
        n1, l1 = rng.randint(10, 25), rng.randint(0, 10)
        dn, dl = rng.choice([(dn, dl) for dn in (-2, -1, 0, 1, 2) for dl in (-2, 0, 2)
                             if abs(2 * dn + dl) <= 2 and l1 + dl >= 0])
        n2, l2 = n1 + dn, l1 + dl
        ck.close(f"closed form at large N ({n1},{l1},{n2},{l2})", radial_element(n1, l1, n2, l2).to_mpf(),
                 closed_form(n1, l1, n2, l2), mpmath.mpf(10) ** -60)

    # Elements: the worked examples, with the true pi (c = sqrt(5/(16 pi))).
    c = sq(5 / (16 * pi))
    ck.close("c to 9 digits", c, mpmath.mpf("0.3153915654327137"), mpmath.mpf(10) ** -9)

    worked = {}  # (label, phase, row, col) -> value of a worked example

    def el(row, col, lab, phase=0):
        v, over = exact_elements(row, col, phase)[lab]
        x = v.to_mpf()
        worked[(lab, phase, row, col)] = x / sq(pi) if over else x
        return worked[(lab, phase, row, col)]

    shell = [(1, 1, 2, 2), (1, 1, 2, 1), (1, 1, 1, 1)]
    want_y = {"Y0": {(1, 1): -c, (2, 2): c, (3, 2): sq(2) * c},
              "Y1": {(2, 1): -c / sq(2), (3, 1): -c / 2, (3, 2): sq(3) / 2 * c},
              "Y3": {(2, 1): -c / sq(2), (3, 1): -c / 2, (3, 2): -sq(3) / 2 * c},
              "Y2": {(2, 1): c / sq(2), (3, 1): -c},
              "Y4": {(2, 1): c / sq(2), (3, 1): -c}}
    want_js = {"JX": {(2, 1): sq(3) / 2, (2, 2): -1, (3, 3): 0.5},
               "JY": {(2, 1): sq(3) / 2, (2, 2): 1, (3, 3): -0.5},
               "SX": {(2, 1): 1 / (2 * sq(3)), (2, 2): -mpmath.mpf(1) / 3, (3, 1): -1 / sq(6),
                      (3, 2): -sq(2) / 6, (3, 3): -mpmath.mpf(1) / 6},
               "SY": {(2, 1): 1 / (2 * sq(3)), (2, 2): mpmath.mpf(1) / 3, (3, 1): -1 / sq(6),
                      (3, 2): sq(2) / 6, (3, 3): mpmath.mpf(1) / 6},
               "SZ": {(1, 1): -0.5, (2, 2): mpmath.mpf(1) / 6, (3, 2): sq(2) / 3,
                      (3, 3): -mpmath.mpf(1) / 6}}
    for phase in (0, 1):
        for lab, table in {**want_y, **want_js}.items():
            if phase and lab in want_js:
                continue
            for i in range(3):
                for k in range(i + 1):
                    ck.close(f"l=1 shell {lab}({i + 1},{k + 1}) phase {phase}",
                             el(shell[i], shell[k], lab, phase), table.get((i + 1, k + 1), 0))
    printed = {("Y0", 1, 1): "-0.315391565433", ("Y1", 2, 1): "-0.223015514647",
               ("Y1", 3, 2): "0.273137107804", ("Y0", 3, 2): "0.446031029293"}
    for (lab, i, k), text in printed.items():
        ck.close(f"l=1 shell {lab}({i},{k}) to 9 digits", el(shell[i - 1], shell[k - 1], lab),
                 mpmath.mpf(text), mpmath.mpf(10) ** -9)
    increasing = [(1, 1, 2, 1), (1, 1, 2, 2), (1, 1, 1, 1)]
    for lab, table in {"JX": {(1, 1): -1, (3, 3): 0.5}, "JY": {(1, 1): 1, (3, 3): -0.5},
                       "SX": {(1, 1): -mpmath.mpf(1) / 3, (2, 1): 1 / (2 * sq(3)), (3, 1): -sq(2) / 6,
                              (3, 2): -1 / sq(6), (3, 3): -mpmath.mpf(1) / 6}}.items():
        for i in range(3):
            for k in range(i + 1):
                ck.close(f"increasing shell {lab}({i + 1},{k + 1})", el(increasing[i], increasing[k], lab),
                         table.get((i + 1, k + 1), 0))
    s_orbit = (1, 0, 1, 1)
    for lab, want in (("JX", 0.5), ("JY", 0.5), ("SX", 0.5), ("SY", 0.5), ("SZ", -0.5),
                      ("Y0", 0), ("Y1", 0), ("Y3", 0), ("Y2", 0), ("Y4", 0), ("R", 1.5)):
        ck.close(f"s orbit {lab}", el(s_orbit, s_orbit, lab), want)
    d, s2 = (1, 2, 3, 1), (2, 0, 1, 1)
    for phase, sgn in ((0, 1), (1, -1)):
        ck.close(f"d-s Y0(1,1) phase {phase}", el(d, d, "Y0", phase), mpmath.mpf(8) / 5 * c)
        ck.close(f"d-s Y0(2,1) phase {phase}", el(s2, d, "Y0", phase), sgn * sq(mpmath.mpf(24) / 5) * c)
        for lab in ("Y1", "Y3"):
            ck.close(f"d-s {lab}(2,1) phase {phase}", el(s2, d, lab, phase), -sgn * 2 / sq(5) * c)
        for lab in ("Y2", "Y4"):
            ck.close(f"d-s {lab}(2,1) phase {phase}", el(s2, d, lab, phase), 0)
    p, s1 = (1, 1, 2, 1), (1, 0, 1, 1)
    ck.close("p-s Y0(1,1)", el(p, p, "Y0"), c)
    for lab in QUADRUPOLE + ("R",):
        for phase in (0, 1):
            ck.true(f"p-s {lab}(2,1) exact zero", exact_elements(s1, p, phase)[lab][0].is_zero())
            worked[(lab, phase, s1, p)] = mpmath.mpf(0)

    # Physics identities in small bases (all m).
    # Exchange of row and column: R, SX, SY, SZ, Y0 and Y2 are symmetric,
    # Y1, Y3 and Y4 antisymmetric (they are differences of a component and
    # its opposite); JX and JY are stored on one side only.
    small = basis(4 if quick else 6, True)
    exchange = {"R": 1, "SX": 1, "SY": 1, "SZ": 1, "Y0": 1, "Y2": 1, "Y1": -1, "Y3": -1, "Y4": -1}
    for a in small:
        for b in small:
            if a > b or not y_candidate(a, b):
                continue
            for phase in (0, 1):
                ea, eb = exact_elements(a, b, phase), exact_elements(b, a, phase)
                for lab, s in exchange.items():
                    ck.true(f"{lab} exchange {a} {b} phase {phase}", (ea[lab][0] - eb[lab][0] * s).is_zero())
    # spin algebra in one shell of each l: S- from the stored sums, Sz from SZ
    # without its sign factor (-1)^(l - mh) (the physical <a|Sz|b>)
    for l in range(0, 4 if quick else 6):
        orbits = [o for o in small if o[0] == 1 and o[1] == l]
        if not orbits:
            continue
        dim = len(orbits)
        sminus = mpmath.zeros(dim)
        sz = mpmath.zeros(dim)
        for i, a in enumerate(orbits):
            for k, b in enumerate(orbits):
                e = spin_angular_elements(a, b)
                if a[3] == b[3] - 1:
                    tl, tj_a, tj_b, tm_b = 2 * l, 2 * a[2] - 1, 2 * b[2] - 1, 2 * b[3] - 1
                    sminus[i, k] = (cg(1, 1, tl, tm_b - 1, tj_b, tm_b)
                                    * cg(1, -1, tl, tm_b - 1, tj_a, tm_b - 2)).to_mpf()
                    ck.close(f"SX is half of S- {a} {b}", e["SX"].to_mpf(), sminus[i, k] / 2)
                sz[i, k] = e["SZ"].to_mpf() * sign(l - b[3])
        splus = sminus.T
        comm = splus * sminus - sminus * splus
        s_squared = sz * sz + (splus * sminus + sminus * splus) / 2
        for i in range(dim):
            for k in range(dim):
                ck.close(f"[S+,S-] = 2 Sz, l={l} ({i},{k})", comm[i, k], 2 * sz[i, k], mpmath.mpf(10) ** -60)
                ck.close(f"S^2 = 3/4, l={l} ({i},{k})", s_squared[i, k],
                         mpmath.mpf(3) / 4 if i == k else 0, mpmath.mpf(10) ** -60)

    # The quadrupole components against the physical matrix elements of
    # r^2 Y(2,mu), built by another route: each orbit expanded in |l ml>|ms>
    # (spin coupled first, as the spin elements couple it) and the angular
    # integrals taken as Gaunt integrals.  With all projections positive, Y0
    # is <a| r^2 Y(2,0) |b>, and away from the m = +-1/2 coupling
    # (m_a + m_b != mu) both combinations of mu = 1, 2 have the magnitude
    # |<a| r^2 Y(2, m_a - m_b) |b>| / 2.
    from sympy.physics.wigner import gaunt

    def orbit_components(o):
        n, l, jh, mh = o
        out = {}
        for ts in (1, -1):
            tml = 2 * mh - 1 - ts
            if abs(tml) <= 2 * l:
                c = cg(1, ts, 2 * l, tml, 2 * jh - 1, 2 * mh - 1)
                if not c.is_zero():
                    out[(tml // 2, ts)] = c.to_mpf()
        return out

    def physical_quadrupole(a, b, mu):
        total = mpmath.mpf(0)
        for (ml1, s1), c1 in orbit_components(a).items():
            for (ml2, s2), c2 in orbit_components(b).items():
                if s1 == s2:
                    g = gaunt(a[1], 2, b[1], -ml1, mu, ml2) * sign(ml1)
                    total += c1 * c2 * mpmath.mpf(g.evalf(WORK_DPS))
        return total * radial_element(a[0] - 1, a[1], b[0] - 1, b[1]).to_mpf()

    positive = basis(3 if quick else 4, False)
    for a in positive:
        for b in positive:
            if (a[1] - b[1]) % 2 or not y_candidate(a, b):
                continue
            ex = exact_elements(a, b, 0)
            v = {k: ex[k][0].to_mpf() / sq(pi) for k in QUADRUPOLE}
            ck.close(f"Y0 {a} {b} against Gaunt", v["Y0"], physical_quadrupole(a, b, 0), mpmath.mpf(10) ** -60)
            dm = a[3] - b[3]
            for mu, labs in ((1, ("Y1", "Y3")), (2, ("Y2", "Y4"))):
                if a[3] + b[3] - 1 == mu:
                    continue
                want = abs(physical_quadrupole(a, b, dm)) / 2 if abs(dm) == mu else 0
                for lab in labs:
                    ck.close(f"|{lab}| {a} {b} against Gaunt", abs(v[lab]), want, mpmath.mpf(10) ** -60)

    # Exact arithmetic against a floating-point evaluation of the same formulas.
    rng = random.Random(99)
    orbits = basis(12 if quick else 20, True)
    for _ in range(60 if quick else 300):
        a = rng.choice(orbits)
        cands = [b for b in orbits if y_candidate(a, b)]
        b = rng.choice(cands)
        for phase in (0, 1):
            exact = exact_elements(a, b, phase)
            for lab, (v, scale) in quadrupole_mp(a, b, phase).items():
                x = exact[lab][0].to_mpf() / sq(pi)
                ck.close(f"{lab} {a} {b} exact vs float", x, v, mpmath.mpf(10) ** -80)
                ck.true(f"{lab} {a} {b} zero iff tiny",
                        exact[lab][0].is_zero() == (abs(v) <= mpmath.mpf(10) ** -80 * (scale + 1)))

    # The batch run's listings of the reference decks.
    runs = check_reference_runs(ck, quick)
    print(f"reference runs: {runs['listed']} listed elements, {runs['opposite parity']} of them between"
          f" orbits of opposite parity (exact zeros), {runs['pi rounding']} differing at six digits"
          " only through pi = 3.14159265")

    # The stored tables: recompute a sample (all lines unless quick).
    present = all(os.path.exists(os.path.join(table_dir, name))
                  for name in ("elements.tsv", "cleb.tsv", "radial.tsv"))
    ck.true(f"tables present in {table_dir}", present)
    if present:
        stride = 23 if quick else 1
        with open(os.path.join(table_dir, "elements.tsv")) as f:
            rows = [ln.rstrip("\n").split("\t") for ln in f if not ln.startswith("#")]
        labels_seen = set()
        # the worked examples above, looked up in the table
        stored = {(r[0], int(r[1]), tuple(map(int, r[2:6])), tuple(map(int, r[6:10]))): r[10] for r in rows}
        found = [k for k in worked if k in stored]
        ck.true(f"worked examples in elements.tsv ({len(found)} of {len(worked)})", len(found) == len(worked))
        for k in found:
            ck.close(f"elements.tsv worked example {k}", parse_value(stored[k]), worked[k])
            ck.true(f"elements.tsv worked example {k}: zero written as 0", (stored[k] == "0") == (worked[k] == 0))
        for idx, r in enumerate(rows):
            labels_seen.add(r[0])
            if idx % stride:
                continue
            row = tuple(map(int, r[2:6]))
            col = tuple(map(int, r[6:10]))
            v, over = exact_elements(row, col, int(r[1]))[r[0]]
            ck.true(f"elements.tsv line {idx}: {r}", value_text(v, over) == r[10])
        ck.true("every operator in elements.tsv", labels_seen == set(LABELS))
        with open(os.path.join(table_dir, "cleb.tsv")) as f:
            rows = [ln.rstrip("\n").split("\t") for ln in f if not ln.startswith("#")]
        for idx, r in enumerate(rows):
            if idx % stride == 0:
                ck.true(f"cleb.tsv line {idx}", value_text(cg(*map(int, r[:6])), False) == r[6])
        with open(os.path.join(table_dir, "radial.tsv")) as f:
            rows = [ln.rstrip("\n").split("\t") for ln in f if not ln.startswith("#")]
        for idx, r in enumerate(rows):
            if idx % (stride * 4 if quick else 1) == 0:
                ck.true(f"radial.tsv line {idx}", value_text(radial_element(*map(int, r[:4])), False) == r[4])
    print(f"exact_elements: {ck.count} checks, {ck.failures} failures"
          f" ({len(found) if present else 0} worked examples found in elements.tsv)")
    return ck.failures == 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "data", "exact"))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--write", action="store_true", help="regenerate the tables")
    ap.add_argument("--check", action="store_true", help="run the self-check")
    ap.add_argument("--quick", action="store_true", help="a cheaper self-check (for ctest)")
    ap.add_argument("--out", default=default_out, help="table folder (default: tests/data/exact)")
    args = ap.parse_args()
    if not (args.write or args.check):
        ap.error("give --write and/or --check")
    ok = True
    if args.write:
        for name, gen in (("cleb.tsv", generate_cleb), ("radial.tsv", generate_radial),
                          ("elements.tsv", generate_elements)):
            started = time.time()
            header, rows = gen()
            write_table(os.path.join(args.out, name), header, rows)
            print(f"{name}: {len(rows)} lines in {time.time() - started:.1f} s")
    if args.check:
        started = time.time()
        ok = self_check(args.quick, args.out)
        print(f"self-check in {time.time() - started:.1f} s")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
