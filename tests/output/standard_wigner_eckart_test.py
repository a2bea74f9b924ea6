#!/usr/bin/python3
"""Wigner-Eckart through spme's outputs: the m-scheme elements are the
j-scheme reduced elements times a 3j symbol (Edmonds) or a Clebsch-Gordan
coefficient (--convention clebsch).

What it checks
    On the basis "N<=4" (every m in the m-scheme), for r^2Y_2, r^3Y_3, J and
    S, with both radial phases, spme compute --scheme m and --scheme j (both
    conventions) are run and read back from json (standard_output.py), and
    for every pair of states a = |n l j m>, b = |n' l' j' m'> and component
    mu:

        edmonds   <a|T_mu|b> = (-1)^(j - m) (j lam j'; -m mu m') <a||T||b>
        clebsch   <a|T_mu|b> = <j' m' lam mu|j m> <a||T||b>'

    with the 3j symbol and the Clebsch-Gordan coefficient exact from sympy
    (wigner_3j, clebsch_gordan; shares nothing with src/).
      - Zeros, exactly: an m-scheme element is written if and only if the
        coefficient is not zero and the reduced element is written (spme
        never writes an exact zero, so both sides list the same pairs).
      - Values, to rounding: the m-scheme double m and the reduced double R
        are each the correctly rounded exact value, m = M(1 + e1) and
        R = R_exact(1 + e2) with |e1|, |e2| <= 2^-53; the coefficient c is
        exact, so R*c (evaluated at 200 bits, not rounded) is M(1 + e2) and
        |m - R*c| <= 2^-52 |M| (1 + 2^-53) < 2.3e-16 |R*c|.  The product
        of two rounded values is not itself correctly rounded, so exact
        equality with round(R*c) may fail by one unit in the last place
        without any fault; the check is |m - R*c| <= 4e-16 |R*c|, which
        admits that and nothing larger than about 1.8 units in the last
        place.  How many elements also equal round(R*c) exactly is printed.

Usage
    /usr/bin/python3 tests/output/standard_wigner_eckart_test.py --spme PATH [--keep DIR]
    Exit status 0, 1 on a disagreement, 77 when sympy or mpmath is missing
    (1 with SPME_REQUIRE_ALL=1).
"""

import argparse
import functools
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import standard_output as so  # noqa: E402

mpmath, sympy = so.need("standard_wigner_eckart_test", "mpmath", "sympy")
from mpmath import libmp  # noqa: E402
from sympy.physics.wigner import clebsch_gordan, wigner_3j  # noqa: E402

mpmath.mp.prec = 200
OPERATORS = {"r^2Y_2": 2, "r^3Y_3": 3, "J": 1, "S": 1}
TOLERANCE = 4e-16
BASIS = "N<=4"


def half(t):
    return sympy.Rational(t, 2)


def to_mpf(x):
    """An exact sympy number (+-sqrt(rational)) as a 200-bit mpf."""
    if x == 0:
        return mpmath.mpf(0)
    q = sympy.Rational(x ** 2)
    root = mpmath.sqrt(mpmath.mpf(int(q.p)) / int(q.q))
    return root if x > 0 else -root


@functools.lru_cache(maxsize=None)
def coefficient(convention, two_j, two_m, lam, mu, two_jp, two_mp):
    """The factor between <j m|T_mu|j' m'> and the reduced element, exact, as an mpf."""
    if convention == "edmonds":
        sign = -1 if ((two_j - two_m) // 2) % 2 else 1
        c = sign * wigner_3j(half(two_j), lam, half(two_jp), half(-two_m), mu, half(two_mp))
    else:
        c = clebsch_gordan(half(two_jp), lam, half(two_j), half(two_mp), mu, half(two_m))
    return to_mpf(sympy.nsimplify(c))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--spme", default=os.environ.get("SPME"))
    parser.add_argument("--keep")
    args = parser.parse_args()
    if not args.spme or not os.access(args.spme, os.X_OK):
        print(f"standard_wigner_eckart_test: no spme program: {args.spme!r}")
        return 1
    started = time.time()
    problems = []

    def fail(text):
        problems.append(text)
        if len(problems) <= 100:
            print("FAIL " + text, flush=True)

    ops = ",".join(OPERATORS)
    with tempfile.TemporaryDirectory(prefix="standard_we.") as tmp:
        scratch = args.keep or tmp
        os.makedirs(scratch, exist_ok=True)
        for phase in ("origin", "infinity"):
            common = ["--ops", ops, "--radial-phase", phase, "--threshold", "0"]
            m_out = so.compute_and_read(args.spme, [BASIS, "--projections", "all", "--scheme", "m"] + common,
                                        list(OPERATORS), "json", scratch, f"m_{phase}")
            for convention in ("edmonds", "clebsch"):
                j_out = so.compute_and_read(args.spme, [BASIS, "--scheme", "j", "--convention", convention] + common,
                                            list(OPERATORS), "json", scratch, f"j_{phase}_{convention}")
                compared = identical = 0
                worst = 0.0
                for op, lam in OPERATORS.items():
                    reduced = {(a[:3], b[:3]): v for (a, b), v in j_out.by_states((op, None)).items()}
                    for mu in range(-lam, lam + 1):
                        where = f"{phase} {convention} {op} mu={mu}"
                        written = m_out.by_states((op, mu))
                        seen = set()
                        for a in m_out.basis:
                            for b in m_out.basis:
                                if a[3] != b[3] + 2 * mu:
                                    if (a, b) in written:
                                        fail(f"{where}: <{a}|T|{b}> written although m - m' != mu")
                                    continue
                                seen.add((a, b))
                                r = reduced.get((a[:3], b[:3]))
                                c = coefficient(convention, a[2], a[3], lam, mu, b[2], b[3])
                                got = written.get((a, b))
                                if r is None or c == 0:
                                    if got is not None:
                                        fail(f"{where}: <{a}|T|{b}> = {got!r} written, but the reduced element "
                                             f"is {r!r} and the coefficient {c}")
                                    continue
                                want = mpmath.mpf(r) * c
                                if got is None:
                                    fail(f"{where}: <{a}|T|{b}> missing, reduced {r!r} times {c} = {want}")
                                    continue
                                compared += 1
                                deviation = abs(mpmath.mpf(got) - want) / abs(want)
                                worst = max(worst, float(deviation))
                                identical += got == libmp.to_float(want._mpf_, rnd="n")
                                if deviation > TOLERANCE:
                                    fail(f"{where}: <{a}|T|{b}> = {got!r}, reduced {r!r} times {c} = "
                                         f"{mpmath.nstr(want, 20)} (relative {float(deviation):.2e})")
                        if set(written) - seen:
                            fail(f"{where}: elements written where m - m' != mu")
                print(f"{phase} {convention}: {compared} m-scheme elements from the reduced ones, "
                      f"{identical} of them equal to the rounded product, largest relative deviation "
                      f"{worst:.2e} (bound {TOLERANCE:g})")
    print(f"standard_wigner_eckart_test: {time.time() - started:.1f} s")
    if problems:
        print(f"standard_wigner_eckart_test: {len(problems)} problem(s)")
        return 1
    print("standard_wigner_eckart_test: the m-scheme outputs are the j-scheme ones through Wigner-Eckart")
    return 0


if __name__ == "__main__":
    sys.exit(main())
