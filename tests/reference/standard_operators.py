#!/usr/bin/python3
"""Golden tables of the standard one-body operators, at 50 digits.

What it computes
    Exact single-particle matrix elements of the standard operators in the
    spherical oscillator basis, in the m-scheme (<n l j m| O |n' l' j' m'>)
    and in the j-scheme (reduced elements <n l j|| O ||n' l' j'>), written
    with 50 significant digits (mpmath nstr at 100 digits working precision).
    Every value is kept exactly while it is built, as a sum of rational
    multiples of square roots of square-free integers times a power of
    sqrt(pi), so an exact zero is recognised exactly; exact zeros are not
    listed in the tables.

Conventions
    - Oscillator length b = 1.  An orbit is (n, l, j): n the number of radial
      nodes counted from 0, N = 2n + l.  Doubled quantities are two_j, two_m.
    - |n l j m> = sum_{m_l, m_s} <l m_l 1/2 m_s | j m> |n l m_l> |1/2 m_s>
      (orbital first, spin second), Condon-Shortley phases,
      Y_{l,-m} = (-1)^m conj(Y_lm).
    - R_nl(r) = N_nl r^l exp(-r^2/2) L_n^(l+1/2)(r^2) with N_nl > 0: the
      phase "origin" (positive near the origin).  The phase "infinity"
      (positive at large r) is (-1)^n R_nl, so it multiplies every element by
      (-1)^(n+n').  With "origin": <n l|r^2|n l> = 2n + l + 3/2 and
      <n l|r^2|n+1 l> = -sqrt((n+1)(n+l+3/2)); p^2 has the same diagonal and
      the opposite sign off it.
    - Spherical components of a vector: V_{+1} = -(V_x + i V_y)/sqrt2,
      V_0 = V_z, V_{-1} = (V_x - i V_y)/sqrt2.  In this basis J_x is real and
      J_y purely imaginary; iJy stands for i*J_y = (J+ - J-)/2, which is
      real.  J+- = J_x +- i J_y are the ladder operators.
    - Wigner-Eckart, "edmonds":
          <j m|T_{lam mu}|j' m'> = (-1)^(j-m) (j lam j'; -m mu m') <j||T||j'>;
      "clebsch":
          <j m|T_{lam mu}|j' m'> = <j' m' lam mu|j m> <j||T||j'>',
      so <j||T||j'>' = <j||T||j'>_edmonds / sqrt(2j+1), j of the bra.
      Scalars are rank 0: edmonds = sqrt(2j+1) <j m|O|j m>, clebsch = the
      plain value.
    - C_L = sqrt(4 pi/(2L+1)) Y_L (Racah normalisation).

Operators (the strings used in the tables)
    Y_L, C_L, r^KY_L, r^KC_L   rank-L tensors, mu = -L..L (Y_0 has mu 0);
    r^K                        scalar; r^0 Y_L = Y_L has the radial overlap
                               <n l|n' l'>, which is not diagonal in n when
                               l != l', so Y_L depends on the radial phase;
    p^2                        -nabla^2 in oscillator units;
    N                          2n + l (diagonal);
    H                          (p^2 + r^2)/2 = N + 3/2 (units hbar omega);
    J, L, S                    rank-1 vectors, mu = -1, 0, +1;
    Jx iJy Jz J+ J-, Lx ..., Sx ...   Cartesian and ladder forms (m-scheme
                               only; they are not tensor components);
    J^2, L^2, S^2, l.s         scalars.

Two independent routes
    1. m-scheme, by explicit uncoupling: both states expanded in
       |l m_l>|1/2 m_s> with sympy's clebsch_gordan; Y_L through sympy's gaunt
       with the conjugate on the bra, <l m|Y_Lmu|l' m'> =
       (-1)^m gaunt(l, L, l', -m, mu, m'); L by the ladder formulas on
       |l m_l>, S by the Pauli matrices / 2, J = L + S, and J^2, L^2, S^2,
       l.s as products of these matrices.  Radial integrals from the exact
       polynomial expansion of sympy's assoc_laguerre and the Gaussian moments
       int_0^inf r^a exp(-r^2) dr = Gamma((a+1)/2)/2; p^2 here is -nabla^2
       applied to the polynomials.
    2. j-scheme, by the 6j route:
       <(l 1/2)j||Y_lam||(l' 1/2)j'> = (-1)^(l+1/2+j'+lam) sqrt((2j+1)(2j'+1))
           {l j 1/2; j' l' lam} <l||Y_lam||l'>,
       <l||Y_lam||l'> = (-1)^l sqrt((2l+1)(2lam+1)(2l'+1)/(4 pi)) (l lam l'; 0 0 0),
       <(l 1/2)j||L||(l 1/2)j'> = (-1)^(l+1/2+j'+1) sqrt((2j+1)(2j'+1))
           {l j 1/2; j' l 1} sqrt(l(l+1)(2l+1)),
       <(l 1/2)j||S||(l 1/2)j'> = (-1)^(l+1/2+j+1) sqrt((2j+1)(2j'+1))
           {1/2 j l; j' 1/2 1} sqrt(3/2),
       J = L + S; scalars from their closed forms (j(j+1), l(l+1), 3/4,
       (j(j+1) - l(l+1) - 3/4)/2, N, N + 3/2) and p^2 = 2H - r^2.
    The m-scheme table is written from route 1, the j-scheme table from
    route 2; the self-check ties the two together through Wigner-Eckart.

Tables (tests/data/standard/), tab-separated, comment lines start with '#'
    m_scheme.tsv  operator mu phase n1 l1 two_j1 two_m1 n2 l2 two_j2 two_m2 value
        orbit 1 is the bra (row), orbit 2 the ket (column); mu is the integer
        component of a tensor or vector, '.' for scalars and for the
        Cartesian and ladder forms; phase is origin or infinity.
        Every non-zero element of the basis N <= 2 (0s1/2 0p3/2 0p1/2 1s1/2
        0d5/2 0d3/2, all m) for the operators of MAIN_M_OPERATORS with phase
        origin, and those of INFINITY_M also with phase infinity; then
        seeded random pairs (and a few fixed pairs at the bounds) at N <= 12
        for SAMPLE_OPERATORS, listed with both phases when the operator has a
        radial part.
    j_scheme.tsv  operator convention phase n1 l1 two_j1 n2 l2 two_j2 value
        Every non-zero reduced element of the basis N <= 4 (one orbit per
        n l j) for the operators of MAIN_J_OPERATORS, conventions edmonds and
        clebsch, phase origin, and infinity too for those with a radial part
        (Y_L, C_L, r^KY_L, r^KC_L, r^K, p^2); then the same kind of sample at
        N <= 12 for the tensors and scalars of SAMPLE_OPERATORS.
    Rows are sorted: operator (MAIN_M_OPERATORS, then the further
    SAMPLE_OPERATORS, in that order), then mu (scalars first) or
    convention, phase, orbit 1, orbit 2 (numerically).

How to regenerate
    /usr/bin/python3 tests/reference/standard_operators.py --write [--out DIR]
    The samples use fixed seeds, so the tables come out byte for byte the
    same.  Needs python3-sympy and python3-mpmath.

How it is checked
    /usr/bin/python3 tests/reference/standard_operators.py --check [--quick]
      - building blocks: normalisation and orthogonality of the radial
        functions (exact), radial integrals against a numerical quadrature
        of mpmath's Laguerre functions (this pins the "origin" sign, also
        for odd powers and for l + l' + K odd, where sqrt(pi) survives),
        the closed forms of r^2 and p^2 with their signs, p^2 by -nabla^2
        against 2H - r^2, the exact dipole closure sum over n' of
        <n l|r|n' l+-1>^2 = 2n + l + 3/2, the Gaunt convention against a
        quadrature of mpmath's spherical harmonics, hand values of
        Clebsch-Gordan coefficients;
      - m-scheme: hand-worked elements, the closed forms (J_z = m,
        J^2 = j(j+1), L^2, S^2, l.s, H = N + 3/2, N, the ladder values),
        the commutators [Jx, iJy] = -Jz (and for L and S), J^2 from the
        Cartesian forms, the adjoint relations (T_mu^+ = (-1)^mu T_{-mu},
        J+^+ = J-, iJy antisymmetric);
      - route 1 against route 2 through Wigner-Eckart, exactly, for every
        element of the basis N <= 2 (N <= 3 without --quick), all m, every
        operator, both conventions and both phases; the same on the high-N
        rows of both tables (m-scheme rows against the 6j route, j-scheme
        rows against the uncoupling route);
      - j-scheme: <j||J||j> = sqrt(j(j+1)(2j+1)), the projection theorem for
        <j||L||j> and <j||S||j>, the exchange symmetry
        <b||T||a> = (-1)^(j_a - j_b) <a||T||b>, the two conventions' ratio;
      - the stored tables: every line recomputed (and every high-N line by
        the other route too), the small-basis sections complete (a few
        operators with --quick), and, without --quick, both files regenerated
        and compared byte for byte.
    Exit status 77 means that sympy or mpmath is missing (ctest reports a
    skip), unless SPME_REQUIRE_ALL=1, in which case it is a failure.

This script shares no code with src/: it is an independent reference.
"""

import argparse
import functools
import math
import os
import random
import re
import sys
import time
from fractions import Fraction

SKIP = 77
try:
    import mpmath
    import sympy
    from sympy import Rational as SymRational
    from sympy.physics.wigner import clebsch_gordan, gaunt, wigner_3j, wigner_6j
except ImportError as missing:  # pragma: no cover - depends on the machine
    if os.environ.get("SPME_REQUIRE_ALL") == "1":
        print(f"standard_operators: {missing} (SPME_REQUIRE_ALL=1)", file=sys.stderr)
        sys.exit(1)
    print(f"standard_operators: skipped: {missing}", file=sys.stderr)
    sys.exit(SKIP)

WORK_DPS = 100
DIGITS = 50
mpmath.mp.dps = WORK_DPS

PHASES = ("origin", "infinity")
CONVENTIONS = ("edmonds", "clebsch")

MAIN_M_OPERATORS = (
    "Y_0", "Y_1", "Y_2", "Y_3", "Y_4", "C_2", "r^1Y_1", "r^2Y_2", "r^3Y_3", "r^2C_2",
    "r^1", "r^2", "r^3", "p^2", "N", "H", "J", "L", "S",
    "Jx", "iJy", "Jz", "J+", "J-", "Lx", "iLy", "Lz", "L+", "L-",
    "Sx", "iSy", "Sz", "S+", "S-", "J^2", "L^2", "S^2", "l.s")
INFINITY_M = ("r^2Y_2", "r^3Y_3", "r^2", "p^2", "Y_2", "r^1")
MAIN_J_OPERATORS = tuple(op for op in MAIN_M_OPERATORS if not re.fullmatch(r"i?[JLS](x|y|z|\+|-)", op))
# operators of the high-N samples: the bounds of N, rank and power (12), a
# power of the other parity than the rank (r^4Y_1, r^3C_2: sqrt(pi) left in
# the radial integral), odd scalar powers, and the angular momenta at large l
SAMPLE_OPERATORS = (
    "Y_12", "r^12Y_12", "r^5Y_3", "r^7", "C_7", "r^4Y_1", "r^3C_2", "r^12", "Y_6", "r^6C_6",
    "r^2Y_2", "r^1Y_1", "Y_2", "r^2", "r^1", "p^2", "H", "N", "J", "L", "S", "l.s", "J^2",
    "J+", "iSy", "Lx", "Sz", "iJy")
OPERATOR_ORDER = {op: i for i, op in enumerate(
    MAIN_M_OPERATORS + tuple(op for op in SAMPLE_OPERATORS if op not in MAIN_M_OPERATORS))}


def sign(k):
    """(-1)^k for an integer k."""
    return -1 if k % 2 else 1


# ---------------------------------------------------------------------------
# Exact numbers: sum_r c_r sqrt(r) pi^(p/2), c_r rational, r square-free, one
# power p of sqrt(pi) per number (every element is a single such number:
# the Gaunt integrals carry pi^(-1/2), the radial integrals pi^0 or pi^(-1/2)
# according to the parity of l + l' + K).

@functools.lru_cache(maxsize=None)
def square_free_split(n):
    """n = f^2 t with t square-free; returns (f, t).  n >= 1."""
    f, t = 1, 1
    for p, e in sympy.factorint(n).items():
        f *= p ** (e // 2)
        if e % 2:
            t *= p
    return f, t


class Exact:
    __slots__ = ("terms", "p")

    def __init__(self, terms=None, p=0):
        self.terms = {r: c for r, c in (terms or {}).items() if c != 0}
        self.p = p if self.terms else 0

    @staticmethod
    def rational(q, p=0):
        return Exact({1: Fraction(q)}, p)

    @staticmethod
    def sqrt(q, s=1, p=0):
        """s sqrt(q) pi^(p/2), q a rational >= 0."""
        q = Fraction(q)
        if q < 0:
            raise ValueError("square root of a negative rational")
        if q == 0:
            return Exact()
        f, t = square_free_split(q.numerator * q.denominator)
        return Exact({t: Fraction(s * f, q.denominator)}, p)

    def is_zero(self):
        return not self.terms

    def __eq__(self, other):
        return self.terms == other.terms and self.p == other.p

    def __hash__(self):  # pragma: no cover - not used as a key
        return hash((tuple(sorted(self.terms.items())), self.p))

    def __add__(self, other):
        if other.is_zero():
            return self
        if self.is_zero():
            return other
        if self.p != other.p:
            raise ValueError(f"adding different powers of sqrt(pi): {self} + {other}")
        out = dict(self.terms)
        for r, c in other.terms.items():
            out[r] = out.get(r, 0) + c
        return Exact(out, self.p)

    def __neg__(self):
        return Exact({r: -c for r, c in self.terms.items()}, self.p)

    def __sub__(self, other):
        return self + (-other)

    def __mul__(self, other):
        if not isinstance(other, Exact):
            return Exact({r: c * other for r, c in self.terms.items()}, self.p)
        out = {}
        for r1, c1 in self.terms.items():
            for r2, c2 in other.terms.items():
                g = math.gcd(r1, r2)
                r = (r1 // g) * (r2 // g)
                out[r] = out.get(r, 0) + c1 * c2 * g
        return Exact(out, self.p + other.p)

    __rmul__ = __mul__

    def to_mpf(self):
        v = mpmath.fsum(mpmath.mpf(c.numerator) / c.denominator * mpmath.sqrt(r)
                        for r, c in self.terms.items())
        return v * mpmath.pi ** (mpmath.mpf(self.p) / 2) if self.p else v

    def __repr__(self):
        body = " + ".join(f"({c})*sqrt({r})" for r, c in sorted(self.terms.items())) or "0"
        return f"[{body}]*pi^({self.p}/2)" if self.p else body


ZERO = Exact()
ONE = Exact.rational(1)


def exact_from_sympy(v):
    """A sympy number of the form q sqrt(s) pi^(p/2) (q, s rational) as Exact."""
    if v == 0:
        return ZERO
    for p in (0, -1, 1, -2, 2):
        w = v * sympy.pi ** SymRational(-p, 2)  # v = w pi^(p/2)
        sq = w * w
        if sq.is_Rational:
            return Exact.sqrt(Fraction(int(sq.p), int(sq.q)), -1 if v.is_negative else 1, p)
    raise ValueError(f"not of the form q sqrt(s) pi^(p/2): {v}")


def half(k):
    """The sympy number k/2 for a doubled quantity k."""
    return SymRational(k, 2)


# ---------------------------------------------------------------------------
# Angular-momentum coefficients (sympy), cached.

@functools.lru_cache(maxsize=None)
def cg(tj1, tm1, tj2, tm2, tj, tm):
    """<j1 m1 j2 m2 | j m>, arguments doubled."""
    if tm1 + tm2 != tm or abs(tm1) > tj1 or abs(tm2) > tj2 or abs(tm) > tj:
        return ZERO
    if (tj1 + tj2 + tj) % 2 or not abs(tj1 - tj2) <= tj <= tj1 + tj2:
        return ZERO
    return exact_from_sympy(clebsch_gordan(half(tj1), half(tj2), half(tj), half(tm1), half(tm2), half(tm)))


@functools.lru_cache(maxsize=None)
def three_j(tj1, tj2, tj3, tm1, tm2, tm3):
    """(j1 j2 j3; m1 m2 m3), arguments doubled."""
    if tm1 + tm2 + tm3 != 0 or abs(tm1) > tj1 or abs(tm2) > tj2 or abs(tm3) > tj3:
        return ZERO
    return exact_from_sympy(wigner_3j(half(tj1), half(tj2), half(tj3), half(tm1), half(tm2), half(tm3)))


@functools.lru_cache(maxsize=None)
def six_j(*doubled):
    """{j1 j2 j3; j4 j5 j6}, arguments doubled."""
    return exact_from_sympy(wigner_6j(*map(half, doubled)))


@functools.lru_cache(maxsize=None)
def y_uncoupled(l1, m1, big_l, mu, l2, m2):
    """<l1 m1| Y_{L mu} |l2 m2> = int conj(Y_l1m1) Y_Lmu Y_l2m2
    = (-1)^m1 gaunt(l1, L, l2, -m1, mu, m2)  (carries pi^(-1/2))."""
    if -m1 + mu + m2 != 0:
        return ZERO
    return exact_from_sympy(gaunt(l1, big_l, l2, -m1, mu, m2)) * sign(m1)


@functools.lru_cache(maxsize=None)
def spin_components(l, tj, tm):
    """|l j m> = sum (m_l, two_ms, <l m_l 1/2 m_s|j m>) |l m_l>|1/2 m_s>."""
    out = []
    for tms in (1, -1):
        if (tm - tms) % 2:
            continue
        ml = (tm - tms) // 2
        if abs(ml) <= l:
            c = cg(2 * l, 2 * ml, 1, tms, tj, tm)
            if not c.is_zero():
                out.append((ml, tms, c))
    return tuple(out)


# ---------------------------------------------------------------------------
# Radial functions: R_nl = N_nl r^l exp(-r^2/2) sum_i c_i r^(2i), the c_i the
# coefficients of L_n^(l+1/2)(x) (sympy's assoc_laguerre, exact rationals),
# N_nl^2 = 2 n! / Gamma(n + l + 3/2) (so that int R^2 r^2 dr = 1).

@functools.lru_cache(maxsize=None)
def laguerre_coefficients(n, l):
    x = sympy.Symbol("x")
    poly = sympy.Poly(sympy.assoc_laguerre(n, SymRational(2 * l + 1, 2), x), x)
    coeffs = [Fraction(int(c.p), int(c.q)) for c in reversed(poly.all_coeffs())]
    return tuple(coeffs + [Fraction(0)] * (n + 1 - len(coeffs)))


@functools.lru_cache(maxsize=None)
def gamma_half(a):
    """Gamma(a/2) for an integer a >= 1 as (rational, p): value = rational pi^(p/2)."""
    if a % 2 == 0:
        return Fraction(math.factorial(a // 2 - 1)), 0
    q = (a - 1) // 2  # Gamma(q + 1/2) = (2q-1)!! / 2^q sqrt(pi)
    return Fraction(math.prod(range(2 * q - 1, 0, -2)), 2 ** q), 1


@functools.lru_cache(maxsize=None)
def norm_product(n1, l1, n2, l2):
    """N_{n1 l1} N_{n2 l2} as Exact (carries pi^(-1/2))."""
    g1, _ = gamma_half(2 * (n1 + l1) + 3)
    g2, _ = gamma_half(2 * (n2 + l2) + 3)
    return Exact.sqrt(Fraction(4 * math.factorial(n1) * math.factorial(n2)) / (g1 * g2), p=-1)


def moment(a):
    """int_0^inf r^a exp(-r^2) dr = Gamma((a+1)/2)/2 as (rational, p)."""
    g, p = gamma_half(a + 1)
    return g / 2, p


@functools.lru_cache(maxsize=None)
def radial(n1, l1, n2, l2, k):
    """<n1 l1| r^k |n2 l2> = int R_{n1 l1} r^k R_{n2 l2} r^2 dr, phase origin."""
    c1, c2 = laguerre_coefficients(n1, l1), laguerre_coefficients(n2, l2)
    total, p = Fraction(0), None
    for i, a in enumerate(c1):
        for j, b in enumerate(c2):
            m, p = moment(l1 + l2 + k + 2 + 2 * (i + j))
            total += a * b * m
    return norm_product(n1, l1, n2, l2) * Exact.rational(total, p)


@functools.lru_cache(maxsize=None)
def radial_laplacian(n1, l1, n2, l2):
    """<n1 l1| -nabla^2 |n2 l2> with l1 = l2 = l, by applying
    -(1/r^2) d/dr r^2 d/dr + l(l+1)/r^2 to r^k exp(-r^2/2):
    [(l(l+1) - k(k+1)) r^(k-2) + (2k+3) r^k - r^(k+2)] exp(-r^2/2)."""
    if l1 != l2:
        return ZERO
    l = l1
    applied = {}
    for i, c in enumerate(laguerre_coefficients(n2, l)):
        k = l + 2 * i
        for power, f in ((k - 2, l * (l + 1) - k * (k + 1)), (k, 2 * k + 3), (k + 2, -1)):
            if f:
                applied[power] = applied.get(power, 0) + c * f
    assert all(pw >= l for pw, v in applied.items() if v), "a singular term survived"
    total, p = Fraction(0), None
    for i, a in enumerate(laguerre_coefficients(n1, l)):
        for pw, v in applied.items():
            if v:
                m, p = moment(l + 2 * i + pw + 2)
                total += a * v * m
    return norm_product(n1, l, n2, l) * Exact.rational(total, p)


def radial_phase(phase, n1, n2):
    return sign(n1 + n2) if phase == "infinity" else 1


# ---------------------------------------------------------------------------
# Operators.

@functools.lru_cache(maxsize=None)
def parse_operator(name):
    """('tensor', K, L, racah) | ('power', K) | ('p2',) | ('N',) | ('H',) |
    ('vector', X) | ('cartesian', X, c) with c in x iy z + - |
    ('square', X) | ('ls',)."""
    m = re.fullmatch(r"(?:r\^(\d+))?([YC])_(\d+)", name)
    if m:
        return ("tensor", int(m.group(1) or 0), int(m.group(3)), m.group(2) == "C")
    m = re.fullmatch(r"r\^(\d+)", name)
    if m:
        return ("power", int(m.group(1)))
    if name in ("p^2", "N", "H"):
        return ("p2",) if name == "p^2" else (name,)
    if name in ("J", "L", "S"):
        return ("vector", name)
    m = re.fullmatch(r"([JLS])(x|z|\+|-)", name) or re.fullmatch(r"i([JLS])(y)", name)
    if m:
        return ("cartesian", m.group(1), "iy" if m.group(2) == "y" else m.group(2))
    if name in ("J^2", "L^2", "S^2"):
        return ("square", name[0])
    if name == "l.s":
        return ("ls",)
    raise ValueError(f"unknown operator {name}")


def rank(op):
    """Tensor rank (0 for scalars), None for the Cartesian and ladder forms."""
    kind = parse_operator(op)
    if kind[0] == "tensor":
        return kind[2]
    if kind[0] == "vector":
        return 1
    if kind[0] == "cartesian":
        return None
    return 0


def has_components(op):
    """True when the m-scheme rows carry an integer mu."""
    return parse_operator(op)[0] in ("tensor", "vector")


def phase_dependent(op):
    return parse_operator(op)[0] in ("tensor", "power", "p2")


# Angular operators on the uncoupled space of one shell l, basis
# |m_l>|m_s> (two_ms = +-1): matrices as dicts {((ml, tms), (ml', tms')): Exact}.

def _mat_add(a, b, fb=1):
    out = dict(a)
    for k, v in b.items():
        out[k] = out.get(k, ZERO) + v * fb
    return {k: v for k, v in out.items() if not v.is_zero()}


def _mat_scale(a, f):
    return {k: v * f for k, v in a.items() if not (v * f).is_zero()}


def _mat_mul(a, b):
    by_row = {}
    for (i, k), v in b.items():
        by_row.setdefault(i, []).append((k, v))
    out = {}
    for (i, j), v in a.items():
        for k, w in by_row.get(j, ()):
            out[(i, k)] = out.get((i, k), ZERO) + v * w
    return {k: v for k, v in out.items() if not v.is_zero()}


@functools.lru_cache(maxsize=None)
def shell_matrix(l, name):
    """Angular operator `name` on the shell l (uncoupled basis).  Names:
    1, Lz L+ L- Lx iLy, Sx iSy Sz S+ S-, Jx iJy Jz J+ J-, L_+1 L_0 L_-1
    (and S_, J_), L^2 S^2 J^2, l.s."""
    states = [(ml, tms) for ml in range(-l, l + 1) for tms in (1, -1)]
    half_q = Fraction(1, 2)
    if name == "1":
        return {(s, s): ONE for s in states}
    if name == "Lz":
        return {(s, s): Exact.rational(s[0]) for s in states if s[0]}
    if name in ("L+", "L-"):  # L+- |l m> = sqrt(l(l+1) - m(m+-1)) |l m+-1>
        d = 1 if name == "L+" else -1
        return {((ml + d, tms), (ml, tms)): Exact.sqrt(l * (l + 1) - ml * (ml + d))
                for ml, tms in states if abs(ml + d) <= l}
    if name in ("Sx", "iSy", "Sz"):
        # Pauli matrices over (up, down): sigma_x = [[0,1],[1,0]],
        # sigma_y = [[0,-i],[i,0]] so i sigma_y = [[0,1],[-1,0]], sigma_z = diag(1,-1)
        pauli = {"Sx": {(1, -1): 1, (-1, 1): 1},
                 "iSy": {(1, -1): 1, (-1, 1): -1},
                 "Sz": {(1, 1): 1, (-1, -1): -1}}[name]
        return {((ml, a), (ml, b)): Exact.rational(half_q * v)
                for ml in range(-l, l + 1) for (a, b), v in pauli.items()}
    if name in ("Lx", "iLy"):  # Lx = (L+ + L-)/2, i Ly = (L+ - L-)/2
        return _mat_scale(_mat_add(shell_matrix(l, "L+"), shell_matrix(l, "L-"), 1 if name == "Lx" else -1),
                          half_q)
    if name in ("S+", "S-"):  # S+- = Sx +- i Sy
        return _mat_add(shell_matrix(l, "Sx"), shell_matrix(l, "iSy"), 1 if name == "S+" else -1)
    if name[0] == "J" and name[1:] in ("x", "z", "+", "-") or name == "iJy":
        tail = name[1:] if name[0] == "J" else "iy"
        lname = "iLy" if tail == "iy" else "L" + tail
        sname = "iSy" if tail == "iy" else "S" + tail
        return _mat_add(shell_matrix(l, lname), shell_matrix(l, sname))
    m = re.fullmatch(r"([JLS])_(-?1|0)", name)
    if m:  # spherical components: V_{+1} = -V+/sqrt2, V_0 = Vz, V_{-1} = V-/sqrt2
        x, mu = m.group(1), int(m.group(2))
        if mu == 0:
            return shell_matrix(l, x + "z")
        return _mat_scale(shell_matrix(l, x + ("+" if mu > 0 else "-")), Exact.sqrt(half_q, -mu))
    if name in ("L^2", "S^2", "J^2"):  # V^2 = Vz Vz + (V+ V- + V- V+)/2
        x = name[0]
        z, p, mi = (shell_matrix(l, x + t) for t in ("z", "+", "-"))
        ladder = _mat_add(_mat_mul(p, mi), _mat_mul(mi, p))
        return _mat_add(_mat_mul(z, z), _mat_scale(ladder, half_q))
    if name == "l.s":  # Lz Sz + (L+ S- + L- S+)/2
        cross = _mat_add(_mat_mul(shell_matrix(l, "L+"), shell_matrix(l, "S-")),
                         _mat_mul(shell_matrix(l, "L-"), shell_matrix(l, "S+")))
        return _mat_add(_mat_mul(shell_matrix(l, "Lz"), shell_matrix(l, "Sz")), _mat_scale(cross, half_q))
    raise ValueError(f"no shell matrix {name}")


def couple(l, tj1, tm1, tj2, tm2, matrix):
    """<l j1 m1| O |l j2 m2> for an angular operator on the shell l."""
    total = ZERO
    for ml1, s1, c1 in spin_components(l, tj1, tm1):
        for ml2, s2, c2 in spin_components(l, tj2, tm2):
            v = matrix.get(((ml1, s1), (ml2, s2)))
            if v is not None:
                total = total + c1 * c2 * v
    return total


# ---------------------------------------------------------------------------
# Route 1: m-scheme elements by explicit uncoupling.  An m-state is
# (n, l, two_j, two_m).

@functools.lru_cache(maxsize=None)
def m_element(op, a, b, mu, phase):
    """<a| op_mu |b> (mu None for scalars and Cartesian/ladder forms)."""
    kind = parse_operator(op)
    n1, l1, tj1, tm1 = a
    n2, l2, tj2, tm2 = b
    if kind[0] == "tensor":
        _, k, big_l, racah = kind
        if tm1 - tm2 != 2 * mu or abs(mu) > big_l:
            return ZERO
        ang = ZERO
        for ml1, s1, c1 in spin_components(l1, tj1, tm1):
            for ml2, s2, c2 in spin_components(l2, tj2, tm2):
                if s1 == s2:
                    ang = ang + c1 * c2 * y_uncoupled(l1, ml1, big_l, mu, l2, ml2)
        if ang.is_zero():
            return ZERO
        value = radial(n1, l1, n2, l2, k) * ang
        if racah:
            value = value * Exact.sqrt(Fraction(4, 2 * big_l + 1), p=1)
        return value * radial_phase(phase, n1, n2)
    if l1 != l2:
        return ZERO
    if kind[0] in ("vector", "cartesian", "square", "ls"):
        if n1 != n2:
            return ZERO
        if kind[0] == "vector":
            name = f"{kind[1]}_{mu}"
        elif kind[0] == "cartesian":
            name = ("i" + kind[1] + "y") if kind[2] == "iy" else kind[1] + kind[2]
        else:
            name = op
        return couple(l1, tj1, tm1, tj2, tm2, shell_matrix(l1, name))
    ang = couple(l1, tj1, tm1, tj2, tm2, shell_matrix(l1, "1"))
    if ang.is_zero():
        return ZERO
    if kind[0] == "power":
        rad = radial(n1, l1, n2, l2, kind[1])
    elif kind[0] == "p2":
        rad = radial_laplacian(n1, l1, n2, l2)
    elif kind[0] == "N":
        rad = Exact.rational(2 * n1 + l1) if n1 == n2 else ZERO
    elif kind[0] == "H":  # (p^2 + r^2)/2, both radial matrices computed
        rad = (radial_laplacian(n1, l1, n2, l2) + radial(n1, l1, n2, l2, 2)) * Fraction(1, 2)
    else:
        raise ValueError(op)
    return rad * ang * radial_phase(phase, n1, n2)


# ---------------------------------------------------------------------------
# Route 2: reduced elements by the 6j route.  A j-orbit is (n, l, two_j).

def reduced_y(l1, big_l, l2):
    """<l1||Y_L||l2> = (-1)^l1 sqrt((2l1+1)(2L+1)(2l2+1)/(4 pi)) (l1 L l2; 0 0 0)."""
    return (Exact.sqrt(Fraction((2 * l1 + 1) * (2 * big_l + 1) * (2 * l2 + 1), 4), sign(l1), p=-1)
            * three_j(2 * l1, 2 * big_l, 2 * l2, 0, 0, 0))


def reduced_orbital_l(l, tj1, tj2):
    """<(l 1/2) j1||L||(l 1/2) j2>, Edmonds."""
    e = l + 1 + (1 + tj2) // 2  # l + 1/2 + j2 + 1
    return (Exact.sqrt((tj1 + 1) * (tj2 + 1), sign(e)) * six_j(2 * l, tj1, 1, tj2, 2 * l, 2)
            * Exact.sqrt(l * (l + 1) * (2 * l + 1)))


def reduced_spin(l, tj1, tj2):
    """<(l 1/2) j1||S||(l 1/2) j2>, Edmonds."""
    e = l + 1 + (1 + tj1) // 2  # l + 1/2 + j1 + 1
    return (Exact.sqrt((tj1 + 1) * (tj2 + 1), sign(e)) * six_j(1, tj1, 2 * l, tj2, 1, 2)
            * Exact.sqrt(Fraction(3, 2)))


def scalar_value(op, a, b):
    """The m-independent diagonal-in-(l, j, m) value of a scalar, closed forms."""
    kind = parse_operator(op)
    n1, l1, tj1 = a
    n2, l2, tj2 = b
    if l1 != l2 or tj1 != tj2:
        return ZERO
    jj = Fraction(tj1 * (tj1 + 2), 4)
    ll = l1 * (l1 + 1)
    if kind[0] == "power":
        return radial(n1, l1, n2, l2, kind[1])
    diag = Exact.rational(2 * n1 + l1 + Fraction(3, 2)) if n1 == n2 else ZERO
    if kind[0] == "p2":  # p^2 = 2H - r^2
        return diag * 2 - radial(n1, l1, n2, l2, 2)
    if n1 != n2:
        return ZERO
    if kind[0] == "N":
        return Exact.rational(2 * n1 + l1)
    if kind[0] == "H":
        return diag
    if kind[0] == "square":
        return Exact.rational({"J": jj, "L": ll, "S": Fraction(3, 4)}[kind[1]])
    if kind[0] == "ls":
        return Exact.rational((jj - ll - Fraction(3, 4)) / 2)
    raise ValueError(op)


@functools.lru_cache(maxsize=None)
def reduced_edmonds(op, a, b):
    """<a||op||b> in Edmonds' convention, phase origin."""
    kind = parse_operator(op)
    n1, l1, tj1 = a
    n2, l2, tj2 = b
    if kind[0] == "tensor":
        _, k, big_l, racah = kind
        red_l = reduced_y(l1, big_l, l2)
        if red_l.is_zero():
            return ZERO
        e = l1 + big_l + (1 + tj2) // 2  # l1 + 1/2 + j2 + L
        sj = six_j(2 * l1, tj1, 1, tj2, 2 * l2, 2 * big_l)
        value = Exact.sqrt((tj1 + 1) * (tj2 + 1), sign(e)) * sj * red_l * radial(n1, l1, n2, l2, k)
        if racah:
            value = value * Exact.sqrt(Fraction(4, 2 * big_l + 1), p=1)
        return value
    if kind[0] == "vector":
        if n1 != n2 or l1 != l2:
            return ZERO
        lpart, spart = reduced_orbital_l(l1, tj1, tj2), reduced_spin(l1, tj1, tj2)
        return {"L": lpart, "S": spart, "J": lpart + spart}[kind[1]]
    if kind[0] == "cartesian":
        raise ValueError(f"{op} is not a tensor component")
    return scalar_value(op, a, b) * Exact.sqrt(tj1 + 1)


def reduced(op, a, b, convention, phase):
    value = reduced_edmonds(op, a, b) * radial_phase(phase, a[0], b[0])
    if convention == "clebsch":
        value = value * Exact.sqrt(Fraction(1, a[2] + 1))
    return value


def wigner_eckart(op, a, b, mu, convention, phase):
    """The m-scheme element <a|op_mu|b> rebuilt from the reduced element."""
    lam = rank(op)
    tj1, tm1, tj2, tm2 = a[2], a[3], b[2], b[3]
    mu = 0 if mu is None else mu
    red = reduced(op, a[:3], b[:3], convention, phase)
    if red.is_zero():
        return ZERO
    if convention == "edmonds":
        coef = three_j(tj1, 2 * lam, tj2, -tm1, 2 * mu, tm2) * sign((tj1 - tm1) // 2)
    else:
        coef = cg(tj2, tm2, 2 * lam, 2 * mu, tj1, tm1)
    return coef * red


# ---------------------------------------------------------------------------
# Bases, samples and tables.

def j_basis(max_n):
    """(n, l, two_j) with 2n + l <= max_n, by N, then l, then j decreasing."""
    out = []
    for big_n in range(max_n + 1):
        for l in range(big_n % 2, big_n + 1, 2):
            for tj in (2 * l + 1, 2 * l - 1):
                if tj > 0:
                    out.append(((big_n - l) // 2, l, tj))
    return out


def m_basis(max_n):
    return [(*o, tm) for o in j_basis(max_n) for tm in range(o[2], -o[2] - 1, -2)]


def value_text(value):
    return mpmath.nstr(value.to_mpf(), DIGITS)


def triangle(ta, tb, tc):
    """Doubled angular momenta couple."""
    return (ta + tb + tc) % 2 == 0 and abs(ta - tb) <= tc <= ta + tb


def may_connect(op, a, b):
    """Selection rules on the orbits (and projections, for m-states)."""
    kind = parse_operator(op)
    n1, l1, tj1 = a[:3]
    n2, l2, tj2 = b[:3]
    dm = (a[3] - b[3]) // 2 if len(a) == 4 else 0
    if kind[0] == "tensor":
        big_l = kind[2]
        return ((l1 + l2 + big_l) % 2 == 0 and triangle(2 * l1, 2 * big_l, 2 * l2)
                and triangle(tj1, 2 * big_l, tj2) and abs(dm) <= big_l)
    if l1 != l2:
        return False
    if kind[0] in ("power", "p2"):
        return tj1 == tj2 and dm == 0 and (kind[0] == "power" or abs(n1 - n2) <= 1)
    if n1 != n2:
        return False
    if kind[0] in ("N", "H", "square", "ls"):
        return tj1 == tj2 and dm == 0
    if kind[1] == "J" and tj1 != tj2:
        return False
    return abs(dm) <= 1


def m_rows_for_pair(op, a, b, phases):
    """{key: value} of the non-zero m-scheme elements of op between a and b."""
    out = {}
    if has_components(op):
        mu = (a[3] - b[3]) // 2
        if abs(mu) > rank(op):
            return out
    else:
        mu = None
    for phase in phases:
        v = m_element(op, a, b, mu, phase)
        if not v.is_zero():
            out[(op, mu, phase, a, b)] = v
    return out


def j_rows_for_pair(op, a, b, phases):
    out = {}
    for convention in CONVENTIONS:
        for phase in phases:
            v = reduced(op, a, b, convention, phase)
            if not v.is_zero():
                out[(op, convention, phase, a, b)] = v
    return out


# pairs at the bounds of the samples, always listed
M_EDGE_PAIRS = {
    "Y_12": (((0, 0, 1, 1), (0, 12, 25, 25)), ((0, 6, 13, 13), (0, 6, 13, -11)), ((0, 12, 23, -23), (0, 0, 1, -1))),
    "r^12Y_12": (((0, 0, 1, 1), (0, 12, 25, 25)), ((0, 6, 13, 13), (0, 6, 11, -11)), ((3, 6, 11, 1), (0, 6, 13, 1))),
    "r^12": (((0, 12, 25, 25), (0, 12, 25, 25)), ((6, 0, 1, 1), (0, 0, 1, 1)), ((3, 6, 13, -1), (0, 6, 13, -1))),
    "C_7": (((0, 12, 25, 25), (0, 5, 11, 11)), ((2, 3, 7, 1), (0, 4, 9, -1))),
    "J": (((0, 12, 25, 25), (0, 12, 25, 23)), ((0, 12, 25, -25), (0, 12, 25, -25))),
    "L": (((0, 12, 23, 23), (0, 12, 25, 23)), ((0, 12, 25, 1), (0, 12, 23, -1))),
    "S": (((0, 12, 23, 23), (0, 12, 25, 25)), ((6, 0, 1, 1), (6, 0, 1, -1))),
}
J_EDGE_PAIRS = {
    "Y_12": (((0, 0, 1), (0, 12, 25)), ((0, 6, 13), (0, 6, 11)), ((0, 12, 23), (0, 0, 1))),
    "r^12Y_12": (((0, 0, 1), (0, 12, 25)), ((0, 12, 25), (0, 12, 25)), ((3, 6, 11), (0, 6, 13))),
    "r^12": (((0, 12, 25), (0, 12, 25)), ((6, 0, 1), (0, 0, 1))),
    "C_7": (((0, 12, 25), (0, 5, 11)), ((2, 3, 7), (0, 4, 9))),
    "J": (((0, 12, 25), (0, 12, 25)),),
    "L": (((0, 12, 23), (0, 12, 25)),),
    "S": (((0, 12, 23), (0, 12, 25)), ((6, 0, 1), (6, 0, 1))),
}

SAMPLE_PAIRS_PER_OPERATOR = 10


def sample_pairs(op, pool, rng, nonzero, count):
    """count pairs (a, b) of pool, a drawn at random and b among the orbits
    the selection rules allow, keeping those with a non-zero element."""
    pairs, tries = [], 0
    while len(pairs) < count and tries < 40 * count:
        tries += 1
        a = rng.choice(pool)
        cands = [b for b in pool if may_connect(op, a, b)]
        if not cands:
            continue
        b = rng.choice(cands)
        if (a, b) not in pairs and nonzero(a, b):
            pairs.append((a, b))
    return pairs


def generate_m_scheme():
    rows = {}
    small = m_basis(2)
    for op in MAIN_M_OPERATORS:
        phases = PHASES if op in INFINITY_M else PHASES[:1]
        for a in small:
            for b in small:
                rows.update(m_rows_for_pair(op, a, b, phases))
    pool = m_basis(12)
    for i, op in enumerate(SAMPLE_OPERATORS):
        phases = PHASES if phase_dependent(op) else PHASES[:1]
        rng = random.Random(7100 + i)
        pairs = list(M_EDGE_PAIRS.get(op, ()))
        pairs += sample_pairs(op, pool, rng, lambda a, b: bool(m_rows_for_pair(op, a, b, PHASES[:1])),
                              SAMPLE_PAIRS_PER_OPERATOR)
        for a, b in pairs:
            rows.update(m_rows_for_pair(op, a, b, phases))
    header = [
        "# Single-particle matrix elements <n1 l1 j1 m1| O_mu |n2 l2 j2 m2> of the standard operators,",
        "# oscillator length 1, 50 significant digits, exact zeros not listed.  Orbit 1 is the bra (row),",
        "# orbit 2 the ket (column); n counts radial nodes from 0; two_j = 2j, two_m = 2m; mu is the",
        "# spherical component (V_{+1} = -(Vx + iVy)/sqrt2), '.' for scalars and Cartesian/ladder forms",
        "# (iJy = i*Jy); phase origin: radial functions positive near the origin, infinity: (-1)^n times.",
        "# States |l m_l>|1/2 m_s> coupled orbital first, Condon-Shortley; C_L = sqrt(4pi/(2L+1)) Y_L.",
        "# Written by tests/reference/standard_operators.py --write.",
        "#operator\tmu\tphase\tn1\tl1\ttwo_j1\ttwo_m1\tn2\tl2\ttwo_j2\ttwo_m2\tvalue",
    ]
    return header, rows


def generate_j_scheme():
    rows = {}
    small = j_basis(4)
    for op in MAIN_J_OPERATORS:
        phases = PHASES if phase_dependent(op) else PHASES[:1]
        for a in small:
            for b in small:
                rows.update(j_rows_for_pair(op, a, b, phases))
    pool = j_basis(12)
    for i, op in enumerate(SAMPLE_OPERATORS):
        if rank(op) is None:
            continue
        phases = PHASES if phase_dependent(op) else PHASES[:1]
        rng = random.Random(8200 + i)
        pairs = list(J_EDGE_PAIRS.get(op, ()))
        pairs += sample_pairs(op, pool, rng, lambda a, b: not reduced_edmonds(op, a, b).is_zero(),
                              SAMPLE_PAIRS_PER_OPERATOR)
        for a, b in pairs:
            rows.update(j_rows_for_pair(op, a, b, phases))
    header = [
        "# Reduced single-particle matrix elements <n1 l1 j1|| O ||n2 l2 j2> of the standard operators,",
        "# oscillator length 1, 50 significant digits, exact zeros not listed.  n counts radial nodes",
        "# from 0; two_j = 2j.  edmonds: <j m|T_mu|j' m'> = (-1)^(j-m) (j lam j'; -m mu m') <j||T||j'>;",
        "# clebsch: <j m|T_mu|j' m'> = <j' m' lam mu|j m> <j||T||j'>' = edmonds / sqrt(2j+1) (j of the bra);",
        "# scalars are rank 0.  phase origin: radial functions positive near the origin, infinity: (-1)^n",
        "# times.  Written by tests/reference/standard_operators.py --write.",
        "#operator\tconvention\tphase\tn1\tl1\ttwo_j1\tn2\tl2\ttwo_j2\tvalue",
    ]
    return header, rows


def m_sort_key(key):
    op, mu, phase, a, b = key
    return (OPERATOR_ORDER[op], -99 if mu is None else mu, PHASES.index(phase), a, b)


def j_sort_key(key):
    op, convention, phase, a, b = key
    return (OPERATOR_ORDER[op], CONVENTIONS.index(convention), PHASES.index(phase), a, b)


def m_line(key, value):
    op, mu, phase, a, b = key
    return "\t".join([op, "." if mu is None else str(mu), phase, *map(str, a), *map(str, b), value_text(value)])


def j_line(key, value):
    op, convention, phase, a, b = key
    return "\t".join([op, convention, phase, *map(str, a), *map(str, b), value_text(value)])


def table_text(header, rows, sort_key, line):
    return "\n".join(header + [line(k, rows[k]) for k in sorted(rows, key=sort_key)]) + "\n"


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(tmp, path)


TABLES = (("m_scheme.tsv", generate_m_scheme, m_sort_key, m_line),
          ("j_scheme.tsv", generate_j_scheme, j_sort_key, j_line))


def parse_m_row(fields):
    op, mu, phase = fields[0], fields[1], fields[2]
    nums = tuple(map(int, fields[3:11]))
    return (op, None if mu == "." else int(mu), phase, nums[:4], nums[4:]), fields[11]


def parse_j_row(fields):
    op, convention, phase = fields[:3]
    nums = tuple(map(int, fields[3:9]))
    return (op, convention, phase, nums[:3], nums[3:]), fields[9]


def read_table(path, parse):
    with open(path, encoding="ascii") as f:
        return [parse(ln.rstrip("\n").split("\t")) for ln in f if not ln.startswith("#")]


# ---------------------------------------------------------------------------
# Self-check.

class Checker:
    def __init__(self):
        self.failures = 0

    def close(self, what, got, want, tol=mpmath.mpf(10) ** -45):
        got, want = mpmath.mpf(got), mpmath.mpf(want)
        if abs(got - want) > tol * max(1, abs(want)):
            self.fail(f"{what}: got {mpmath.nstr(got, 20)}, want {mpmath.nstr(want, 20)}")

    def exact(self, what, got, want):
        if not got == want:
            self.fail(f"{what}: got {got}, want {want}")

    def true(self, what, cond):
        if not cond:
            self.fail(what)

    def fail(self, what):
        self.failures += 1
        if self.failures <= 40:
            print(f"FAIL {what}")


def check_building_blocks(ck, quick):
    sq, pi, mpf = mpmath.sqrt, mpmath.pi, mpmath.mpf
    top = 4 if quick else 6
    # Clebsch-Gordan hand values, spin coupling orbital first: for j = l - 1/2
    # the spin-up component is negative.
    for k, want in (((2, 0, 1, 1, 1, 1), -1 / sq(3)), ((2, 2, 1, -1, 1, 1), sq(mpf(2) / 3)),
                    ((2, 0, 1, 1, 3, 1), sq(mpf(2) / 3)), ((2, 2, 1, -1, 3, 1), 1 / sq(3)),
                    ((4, -2, 1, 1, 3, -1), -sq(mpf(3) / 5)), ((0, 0, 1, -1, 1, -1), 1),
                    ((1, 1, 1, -1, 0, 0), 1 / sq(2)), ((1, -1, 1, 1, 0, 0), -1 / sq(2))):
        ck.close(f"cg{k}", cg(*k).to_mpf(), want)

    # Radial functions: exact normalisation and orthogonality.
    for l in range(top + 1):
        for n1 in range(top + 1):
            for n2 in range(top + 1):
                ck.exact(f"<{n1} {l}|{n2} {l}>", radial(n1, l, n2, l, 0), ONE if n1 == n2 else ZERO)
    # closed forms of r^2 and p^2 (origin phase), and p^2 by -nabla^2
    # against 2H - r^2
    for l in range(top + 2):
        for n1 in range(top + 1):
            for n2 in range(top + 1):
                r2 = radial(n1, l, n2, l, 2)
                if n1 == n2:
                    want = Exact.rational(Fraction(4 * n1 + 2 * l + 3, 2))
                    ck.exact(f"<{n1} {l}|p^2|{n1} {l}>", radial_laplacian(n1, l, n2, l), want)
                elif abs(n1 - n2) == 1:
                    n = min(n1, n2)
                    want = Exact.sqrt(Fraction((n + 1) * (2 * n + 2 * l + 3), 2), -1)
                    ck.exact(f"<{n1} {l}|p^2|{n2} {l}> = -<r^2>", radial_laplacian(n1, l, n2, l), -want)
                else:
                    want = ZERO
                    ck.exact(f"<{n1} {l}|p^2|{n2} {l}> = 0", radial_laplacian(n1, l, n2, l), ZERO)
                ck.exact(f"<{n1} {l}|r^2|{n2} {l}>", r2, want)
                ck.exact(f"p^2 = 2H - r^2 at ({n1} {l}, {n2} {l})", radial_laplacian(n1, l, n2, l),
                         scalar_value("p^2", (n1, l, 1), (n2, l, 1)))
    # dipole closure: r R_{n l} lies in the span of finitely many R_{n' l+-1},
    # so sum_n' <n l|r|n' l+-1>^2 = <n l|r^2|n l> = 2n + l + 3/2 exactly
    for l in range(top + 1):
        for n in range(top + 1):
            for lp in (l - 1, l + 1):
                if lp < 0:
                    continue
                total = sum(((radial(n, l, k, lp, 1) * radial(n, l, k, lp, 1)).terms.get(1, 0)
                             for k in range(n + 2)), Fraction(0))
                ck.true(f"dipole closure ({n} {l}) over l' = {lp}", total == Fraction(4 * n + 2 * l + 3, 2))
                ck.true(f"dipole closure ({n} {l}) truncates", radial(n, l, n + 2, lp, 1).is_zero())

    # the radial integrals against a quadrature of mpmath's Laguerre
    # functions, each positive near the origin: fixes the sign convention
    def rad_fn(n, l, r):
        norm = sq(2 * mpmath.factorial(n) / mpmath.gamma(n + l + mpf(3) / 2))
        return norm * r ** l * mpmath.laguerre(n, l + mpf(1) / 2, r * r) * mpmath.exp(-r * r / 2)

    cases = [(0, 0, 1, 0, 2), (1, 0, 0, 0, 2), (0, 1, 1, 1, 2), (2, 3, 1, 3, 2), (0, 0, 0, 1, 1),
             (1, 0, 0, 1, 1), (1, 1, 2, 0, 1), (2, 2, 0, 0, 3), (0, 2, 1, 2, 1), (1, 1, 1, 2, 0),
             (3, 0, 1, 2, 0), (2, 1, 0, 4, 4), (1, 2, 2, 1, 5), (3, 3, 2, 2, 7), (0, 0, 2, 0, 12)]
    if not quick:
        cases += [(n1, l1, n2, l2, k) for n1 in range(3) for l1 in range(3) for n2 in range(3)
                  for l2 in range(3) for k in (0, 1, 3)]
    for n1, l1, n2, l2, k in cases:
        with mpmath.workdps(30):
            q = mpmath.quad(lambda r: rad_fn(n1, l1, r) * r ** (k + 2) * rad_fn(n2, l2, r),
                            [0, 2, 4, 8, mpmath.inf])
        ck.close(f"quadrature <{n1} {l1}|r^{k}|{n2} {l2}>", radial(n1, l1, n2, l2, k).to_mpf(), q,
                 mpf(10) ** -20)
    # the other phase: each function made positive at large r (beyond its
    # last node, r = 10 for n <= 3), again by quadrature
    def rad_fn_infinity(n, l, r):
        return rad_fn(n, l, r) * mpmath.sign(mpmath.laguerre(n, l + mpf(1) / 2, 100))

    for n1, l1, n2, l2, k in cases[:12]:
        with mpmath.workdps(30):
            q = mpmath.quad(lambda r: rad_fn_infinity(n1, l1, r) * r ** (k + 2) * rad_fn_infinity(n2, l2, r),
                            [0, 2, 4, 8, mpmath.inf])
        ck.close(f"quadrature <{n1} {l1}|r^{k}|{n2} {l2}> infinity",
                 radial(n1, l1, n2, l2, k).to_mpf() * radial_phase("infinity", n1, n2), q, mpf(10) ** -20)
    ck.true("sqrt(pi) survives for l + l' + K odd", radial(0, 0, 0, 1, 0).p == -1
            and radial(0, 0, 0, 0, 2).p == 0)
    # <0s|0p> = N_00 N_01 Gamma(2)/2, N_00^2 = 4/sqrt(pi), N_01^2 = 8/(3 sqrt(pi))
    ck.close("<0s|0p> = sqrt(8/(3 pi))", radial(0, 0, 0, 1, 0).to_mpf(), sq(8 / (3 * pi)))

    # Gaunt with the conjugate on the bra, against a quadrature of mpmath's
    # spherical harmonics (Condon-Shortley: Y_11(pi/2, 0) < 0); the phi
    # integral gives 2 pi when m1 = mu + m2.
    ck.close("Condon-Shortley Y_11", mpmath.re(mpmath.spherharm(1, 1, pi / 2, 0)), -sq(3 / (8 * pi)))
    for l1, m1, big_l, mu, l2, m2 in ((0, 0, 0, 0, 0, 0), (1, 1, 2, 0, 1, 1), (1, -1, 1, -1, 0, 0),
                                      (2, -1, 1, 1, 3, -2), (2, 1, 2, 2, 2, -1), (3, -2, 2, -1, 1, -1),
                                      (1, 0, 1, 1, 2, -1), (3, 3, 4, 2, 1, 1), (2, -2, 3, -3, 3, 1)):
        if m1 != mu + m2:
            continue
        with mpmath.workdps(30):
            def f(x):
                th = mpmath.acos(x)
                return mpmath.re(mpmath.conj(mpmath.spherharm(l1, m1, th, 0)) * mpmath.spherharm(big_l, mu, th, 0)
                                 * mpmath.spherharm(l2, m2, th, 0))
            q = 2 * pi * mpmath.quad(f, [-1, 0, 1])
        ck.close(f"<{l1} {m1}|Y_{big_l}{mu}|{l2} {m2}> by quadrature", y_uncoupled(l1, m1, big_l, mu, l2, m2).to_mpf(),
                 q, mpf(10) ** -20)


def check_m_scheme(ck, quick):
    sq, pi, mpf = mpmath.sqrt, mpmath.pi, mpmath.mpf
    s_up, s_dn = (0, 0, 1, 1), (0, 0, 1, -1)
    p12 = (0, 1, 1, 1)
    p32 = (0, 1, 3, 3)
    # hand-worked elements
    hand = [
        ("Y_0", 0, s_up, s_up, 1 / sq(4 * pi)),
        ("C_2", 0, s_up, s_up, 0),
        ("r^1Y_1", 0, s_up, p12, -1 / sq(8 * pi)),     # <p1/2 1/2| = -sqrt(1/3) |0 up> + ...
        ("r^1C_1", 0, s_up, p12, -1 / sq(6)),          # <s|z|p1/2>
        ("r^1C_1", 0, (0, 1, 3, 1), s_up, sq(mpf(2) / 3) * sq(mpf(3) / 2) / sq(3)),
        ("Y_2", 0, p32, p32, -1 / sq(20 * pi)),
        ("r^2Y_2", 0, p32, p32, -sq(5 / (16 * pi))),
        ("r^2C_2", 0, p32, p32, -mpf(1) / 2),         # <1 1|C_20|1 1> = -1/5, <0p|r^2|0p> = 5/2
        ("r^2", None, (1, 0, 1, 1), s_up, -sq(mpf(3) / 2)),
        ("p^2", None, (1, 0, 1, 1), s_up, sq(mpf(3) / 2)),
        ("r^2", None, (0, 1, 3, 3), (0, 1, 3, 3), mpf(5) / 2),
        ("H", None, (0, 2, 5, 1), (0, 2, 5, 1), mpf(7) / 2),
        ("S+", None, s_up, s_dn, 1), ("S-", None, s_dn, s_up, 1), ("Sx", None, s_up, s_dn, mpf(1) / 2),
        ("iSy", None, s_up, s_dn, mpf(1) / 2), ("iSy", None, s_dn, s_up, -mpf(1) / 2),
        ("Sz", None, s_dn, s_dn, -mpf(1) / 2), ("S", 1, s_up, s_dn, -1 / sq(2)),
        ("J+", None, (0, 1, 3, 1), (0, 1, 3, -1), 2), ("Jx", None, (0, 1, 3, 1), (0, 1, 3, -1), 1),
        ("J", -1, (0, 1, 3, -1), (0, 1, 3, 1), sq(2)), ("J", 1, (0, 1, 3, 3), (0, 1, 3, 1), -sq(mpf(3) / 2)),
        ("l.s", None, (0, 2, 5, 3), (0, 2, 5, 3), 1), ("l.s", None, (0, 1, 1, -1), (0, 1, 1, -1), -1),
        # L between the two j of a shell: |p3/2 1/2> = sqrt(2/3)|0 up> + sqrt(1/3)|1 dn>,
        # |p1/2 1/2> = -sqrt(1/3)|0 up> + sqrt(2/3)|1 dn>: <p3/2|Lz|p1/2> = sqrt(2)/3
        ("Lz", None, (0, 1, 3, 1), (0, 1, 1, 1), sq(2) / 3), ("Sz", None, (0, 1, 3, 1), (0, 1, 1, 1), -sq(2) / 3),
        ("Jz", None, (0, 1, 3, 1), (0, 1, 1, 1), 0),
    ]
    for op, mu, a, b, want in hand:
        ck.close(f"hand <{a}|{op} {mu}|{b}>", m_element(op, a, b, mu, "origin").to_mpf(), want)
    # with radial functions positive at large r the off-diagonal signs of
    # r^2 and p^2 turn over; <0d5/2 1/2|Y_20|1s 1/2> as well: radial overlap
    # <0d|1s> = -sqrt(2/5) at the origin phase (<0d|0s> = sqrt(3/5)), angular
    # part <2 0 1/2 1/2|5/2 1/2> <2 0|Y_20|0 0> = sqrt(3/5)/sqrt(4 pi)
    d52 = (0, 2, 5, 1)
    for op, mu, a, b, want in (("r^2", None, (1, 0, 1, 1), s_up, sq(mpf(3) / 2)),
                               ("p^2", None, (1, 0, 1, 1), s_up, -sq(mpf(3) / 2)),
                               ("r^2", None, (1, 1, 3, 1), (0, 1, 3, 1), sq(mpf(5) / 2)),
                               ("Y_2", 0, d52, (1, 0, 1, 1), sq(mpf(2) / 5) * sq(mpf(3) / 5) / sq(4 * pi)),
                               ("Y_2", 0, d52, s_up, mpf(3) / 5 / sq(4 * pi))):
        for phase, s in (("infinity", 1), ("origin", sign(a[0] + b[0]))):
            ck.close(f"hand <{a}|{op} {mu}|{b}> {phase}", m_element(op, a, b, mu, phase).to_mpf(), s * want)

    # closed forms, all m, in a basis
    basis = m_basis(2 if quick else 4)
    shells = {}
    for s in basis:
        shells.setdefault(s[:2], []).append(s)
    for a in basis:
        n, l, tj, tm = a
        jj = Fraction(tj * (tj + 2), 4)
        closed = {"Jz": Fraction(tm, 2), "J^2": jj, "L^2": Fraction(l * (l + 1)), "S^2": Fraction(3, 4),
                  "l.s": (jj - l * (l + 1) - Fraction(3, 4)) / 2, "N": Fraction(2 * n + l),
                  "H": Fraction(4 * n + 2 * l + 3, 2)}
        for b in shells[(n, l)]:
            for op, v in closed.items():
                ck.exact(f"<{a}|{op}|{b}>", m_element(op, a, b, None, "origin"),
                         Exact.rational(v) if a == b else ZERO)
            # the ladder: J+- |j m> = sqrt(j(j+1) - m(m+-1)) |j m+-1>
            for op, d in (("J+", 2), ("J-", -2)):
                want = ZERO
                if b[2] == tj and b[3] + d == tm:
                    want = Exact.sqrt(jj - Fraction(b[3] * (b[3] + d), 4))
                ck.exact(f"<{a}|{op}|{b}>", m_element(op, a, b, None, "origin"), want)
    # matrices on a shell (both j): commutators and J^2 from Cartesian forms
    for key, states in shells.items():
        def mat(op):
            return {(i, k): m_element(op, a, b, None, "origin")
                    for i, a in enumerate(states) for k, b in enumerate(states)}

        def mul(x, y):
            return {(i, k): sum((x[(i, j)] * y[(j, k)] for j in range(len(states))), ZERO)
                    for i in range(len(states)) for k in range(len(states))}

        for v in "JLS":
            x, iy, z = mat(v + "x"), mat("i" + v + "y"), mat(v + "z")
            xy, yx = mul(x, iy), mul(iy, x)
            sq_op = mat(v + "^2")
            xx, yy, zz = mul(x, x), mul(iy, iy), mul(z, z)
            for ik in x:
                ck.exact(f"[{v}x, i{v}y] = -{v}z on shell {key} {ik}", xy[ik] - yx[ik], -z[ik])
                ck.exact(f"{v}^2 = {v}x^2 - (i{v}y)^2 + {v}z^2 on shell {key} {ik}",
                         xx[ik] - yy[ik] + zz[ik], sq_op[ik])
    # adjoints: T_mu^+ = (-1)^mu T_{-mu} for the tensors and vectors (real
    # elements), J+^+ = J-, Jx symmetric, iJy antisymmetric, scalars symmetric
    small = m_basis(2)
    for a in small:
        for b in small:
            for op in MAIN_M_OPERATORS:
                if has_components(op):
                    mu = (a[3] - b[3]) // 2
                    if abs(mu) <= rank(op):
                        ck.exact(f"adjoint {op} {a} {b}", m_element(op, a, b, mu, "origin"),
                                 m_element(op, b, a, -mu, "origin") * sign(mu))
                    continue
                partner, s = {"J+": ("J-", 1), "L+": ("L-", 1), "S+": ("S-", 1),
                              "J-": ("J+", 1), "L-": ("L+", 1), "S-": ("S+", 1),
                              "iJy": ("iJy", -1), "iLy": ("iLy", -1), "iSy": ("iSy", -1)}.get(op, (op, 1))
                ck.exact(f"adjoint {op} {a} {b}", m_element(op, a, b, None, "origin"),
                         m_element(partner, b, a, None, "origin") * s)
    # spherical components against the ladder forms
    for a in small:
        for b in small:
            for v in "JLS":
                ck.exact(f"{v}_+1 = -{v}+/sqrt2 {a} {b}", m_element(v, a, b, 1, "origin"),
                         m_element(v + "+", a, b, None, "origin") * Exact.sqrt(Fraction(1, 2), -1))
                ck.exact(f"{v}_-1 = {v}-/sqrt2 {a} {b}", m_element(v, a, b, -1, "origin"),
                         m_element(v + "-", a, b, None, "origin") * Exact.sqrt(Fraction(1, 2)))


def check_wigner_eckart(ck, ops, pairs, phases=PHASES):
    """Route 1 against route 2 for every pair, component and convention."""
    for op in ops:
        for a, b in pairs:
            if has_components(op):
                mu = (a[3] - b[3]) // 2
                if abs(mu) > rank(op):
                    continue
            else:
                mu = None
            for phase in phases:
                direct = m_element(op, a, b, mu, phase)
                for convention in CONVENTIONS:
                    ck.exact(f"Wigner-Eckart {op} {mu} {phase} {convention} {a} {b}", direct,
                             wigner_eckart(op, a, b, mu, convention, phase))


def check_j_scheme(ck, quick):
    basis = j_basis(4 if quick else 8)
    for a in basis:
        n, l, tj = a
        jj = Fraction(tj * (tj + 2), 4)
        ll = l * (l + 1)
        red_j = reduced_edmonds("J", a, a)
        ck.exact(f"<{a}||J||{a}> = sqrt(j(j+1)(2j+1))", red_j, Exact.sqrt(jj * (tj + 1)))
        ck.exact(f"<{a}||J||{a}>' = sqrt(j(j+1))", reduced("J", a, a, "clebsch", "origin"), Exact.sqrt(jj))
        # projection theorem: <j||V||j> = <J.V>/(j(j+1)) <j||J||j>, with
        # J.L = (j(j+1) + l(l+1) - 3/4)/2, J.S = (j(j+1) - l(l+1) + 3/4)/2
        ck.exact(f"projection <{a}||L||{a}>", reduced_edmonds("L", a, a),
                 red_j * ((jj + ll - Fraction(3, 4)) / (2 * jj)))
        ck.exact(f"projection <{a}||S||{a}>", reduced_edmonds("S", a, a),
                 red_j * ((jj - ll + Fraction(3, 4)) / (2 * jj)))
        ck.exact(f"<{a}||S^2||{a}>' = 3/4", reduced("S^2", a, a, "clebsch", "origin"),
                 Exact.rational(Fraction(3, 4)))
    # exchange symmetry of the Edmonds reduced elements and the conventions'
    # ratio
    for op in MAIN_J_OPERATORS + ("r^12Y_12", "r^5Y_3", "C_7", "r^4Y_1"):
        for a in basis:
            for b in basis:
                ab = reduced_edmonds(op, a, b)
                ck.exact(f"exchange {op} {a} {b}", reduced_edmonds(op, b, a), ab * sign((a[2] - b[2]) // 2))
                ck.exact(f"conventions {op} {a} {b}", reduced(op, a, b, "clebsch", "infinity") * Exact.sqrt(a[2] + 1),
                         reduced(op, a, b, "edmonds", "infinity"))


def check_tables(ck, quick, table_dir):
    present = all(os.path.exists(os.path.join(table_dir, t[0])) for t in TABLES)
    ck.true(f"tables present in {table_dir}", present)
    if not present:
        return
    m_rows = read_table(os.path.join(table_dir, "m_scheme.tsv"), parse_m_row)
    j_rows = read_table(os.path.join(table_dir, "j_scheme.tsv"), parse_j_row)
    small_m, small_j = set(m_basis(2)), set(j_basis(4))
    for idx, (key, text) in enumerate(m_rows):
        op, mu, phase, a, b = key
        high = not (a in small_m and b in small_m and op in MAIN_M_OPERATORS)
        value = m_element(op, a, b, mu, phase)
        ck.true(f"m_scheme.tsv line {idx}: {key} {text}", value_text(value) == text)
        if high and rank(op) is not None:  # the 6j route at high N
            ck.exact(f"m_scheme.tsv line {idx} by Wigner-Eckart", value,
                     wigner_eckart(op, a, b, mu, CONVENTIONS[idx % 2], phase))
    for idx, (key, text) in enumerate(j_rows):
        op, convention, phase, a, b = key
        high = not (a in small_j and b in small_j and op in MAIN_J_OPERATORS)
        value = reduced(op, a, b, convention, phase)
        ck.true(f"j_scheme.tsv line {idx}: {key} {text}", value_text(value) == text)
        if high:  # the uncoupling route at high N: the first m's with a
            # non-zero coupling coefficient
            lam = rank(op)
            for tm2 in range(-b[2], b[2] + 1, 2):
                mu = max(-lam, min(lam, (a[2] - tm2) // 2))
                tm1 = tm2 + 2 * mu
                if abs(tm1) <= a[2] and not cg(b[2], tm2, 2 * lam, 2 * mu, a[2], tm1).is_zero():
                    am, bm = (*a, tm1), (*b, tm2)
                    ck.exact(f"j_scheme.tsv line {idx} by uncoupling",
                             m_element(op, am, bm, mu if has_components(op) else None, phase),
                             wigner_eckart(op, am, bm, mu, convention, phase))
                    break
            else:
                ck.fail(f"j_scheme.tsv line {idx}: no projection to test")
    # what is listed: every operator, the worked example, no zero, no duplicate
    ck.true("every operator in m_scheme.tsv",
            {k[0] for k, _ in m_rows} == set(MAIN_M_OPERATORS) | set(SAMPLE_OPERATORS))
    ck.true("every operator in j_scheme.tsv",
            {k[0] for k, _ in j_rows} == set(MAIN_J_OPERATORS) | {o for o in SAMPLE_OPERATORS if rank(o) is not None})
    ck.true("no duplicate row in m_scheme.tsv", len({k for k, _ in m_rows}) == len(m_rows))
    ck.true("no duplicate row in j_scheme.tsv", len({k for k, _ in j_rows}) == len(j_rows))
    ck.true("no zero listed", all(mpmath.mpf(t) != 0 for _, t in m_rows + j_rows))
    stored = dict(m_rows)
    ck.close("m_scheme.tsv <0s|Y_0|0s>", mpmath.mpf(stored.get(("Y_0", 0, "origin", (0, 0, 1, 1), (0, 0, 1, 1)), "0")),
             1 / mpmath.sqrt(4 * mpmath.pi))
    ck.close("m_scheme.tsv <1s|r^2|0s> infinity",
             mpmath.mpf(stored.get(("r^2", None, "infinity", (1, 0, 1, -1), (0, 0, 1, -1)), "0")),
             mpmath.sqrt(mpmath.mpf(3) / 2))
    stored_j = dict(j_rows)
    ck.close("j_scheme.tsv <0d5/2||J||0d5/2>", mpmath.mpf(stored_j.get(("J", "edmonds", "origin", (0, 2, 5), (0, 2, 5)), "0")),
             mpmath.sqrt(mpmath.mpf(35 * 6) / 4))
    # completeness of the small-basis sections: recompute which elements are
    # non-zero (a few operators with --quick) and compare the key sets
    for op in (("Y_3", "S", "p^2", "l.s", "iLy") if quick else MAIN_M_OPERATORS):
        phases = PHASES if op in INFINITY_M else PHASES[:1]
        want = set()
        for a in m_basis(2):
            for b in m_basis(2):
                want |= set(m_rows_for_pair(op, a, b, phases))
        have = {k for k, _ in m_rows if k[0] == op and k[3] in small_m and k[4] in small_m}
        ck.true(f"m_scheme.tsv lists every non-zero {op} of N <= 2", want <= have)
    for op in (("r^3Y_3", "L", "r^1") if quick else MAIN_J_OPERATORS):
        phases = PHASES if phase_dependent(op) else PHASES[:1]
        want = set()
        for a in j_basis(4):
            for b in j_basis(4):
                want |= set(j_rows_for_pair(op, a, b, phases))
        have = {k for k, _ in j_rows if k[0] == op and k[3] in small_j and k[4] in small_j}
        ck.true(f"j_scheme.tsv lists every non-zero {op} of N <= 4", want <= have)
    if not quick:  # the whole files, byte for byte
        for name, gen, key, line in TABLES:
            header, rows = gen()
            with open(os.path.join(table_dir, name), encoding="ascii") as f:
                ck.true(f"{name} regenerated byte for byte", f.read() == table_text(header, rows, key, line))


def self_check(quick, table_dir):
    ck = Checker()
    steps = (("building blocks", lambda: check_building_blocks(ck, quick)),
             ("m-scheme", lambda: check_m_scheme(ck, quick)),
             ("Wigner-Eckart", lambda: check_wigner_eckart(
                 ck, [op for op in MAIN_M_OPERATORS if rank(op) is not None] + ["r^4Y_1", "r^3C_2", "r^5Y_3", "r^1C_1"],
                 [(a, b) for a in m_basis(2 if quick else 3) for b in m_basis(2 if quick else 3)])),
             ("j-scheme", lambda: check_j_scheme(ck, quick)),
             ("tables", lambda: check_tables(ck, quick, table_dir)))
    for name, step in steps:
        started = time.time()
        before = ck.failures
        step()
        print(f"{name}: {ck.failures - before} failures ({time.time() - started:.1f} s)")
    print(f"standard_operators: {ck.failures} failures")
    return ck.failures == 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "data", "standard"))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--write", action="store_true", help="regenerate the tables")
    ap.add_argument("--check", action="store_true", help="run the self-check")
    ap.add_argument("--quick", action="store_true", help="a cheaper self-check (for ctest)")
    ap.add_argument("--out", default=default_out, help="table folder (default: tests/data/standard)")
    args = ap.parse_args()
    if not (args.write or args.check):
        ap.error("give --write and/or --check")
    ok = True
    if args.write:
        for name, gen, key, line in TABLES:
            started = time.time()
            header, rows = gen()
            write_text(os.path.join(args.out, name), table_text(header, rows, key, line))
            print(f"{name}: {len(rows)} lines in {time.time() - started:.1f} s")
    if args.check:
        started = time.time()
        ok = self_check(args.quick, args.out)
        print(f"self-check in {time.time() - started:.1f} s")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
