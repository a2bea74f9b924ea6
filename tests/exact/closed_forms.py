#!/usr/bin/python3
"""Writes closed_forms.tsv: elements of small bases whose exact values are
known in closed form (the l = 1 shell, a d and an s orbit, pairs of opposite
parity, r^2 on and beside the diagonal), at 50 significant digits.

Each value is written here from its closed form, with mpmath's pi; nothing
is shared with the C++ code that the table checks. Lines:
label phase n1 l1 jh1 mh1 n2 l2 jh2 mh2 value, orbit 1 the row, orbit 2 the
column, n from 1; value 0 marks an exact zero.

Usage: closed_forms.py > ../data/exact/closed_forms.tsv
"""
import mpmath

mpmath.mp.dps = 70
pi = mpmath.pi
c = mpmath.sqrt(mpmath.mpf(5) / (16 * pi))
s = mpmath.sqrt
F = mpmath.mpf

P = (1, 1, 2, 2)  # 0p3/2 m = 3/2
Q = (1, 1, 2, 1)  # 0p3/2 m = 1/2
H = (1, 1, 1, 1)  # 0p1/2 m = 1/2
D = (1, 2, 3, 1)  # 0d5/2 m = 1/2
S1 = (2, 0, 1, 1)  # 1s1/2 m = 1/2
S0 = (1, 0, 1, 1)  # 0s1/2 m = 1/2
DD = (1, 2, 3, 3)  # 0d5/2 m = 5/2

rows = []


def add(label, phase, row, column, value):
    rows.append((label, phase, row, column, value))


for phase in (0, 1):
    # The l = 1 shell listed P, Q, H: one radial number, so no phase change.
    shell = {"Y0": {(P, P): -c, (Q, Q): c, (H, Q): s(2) * c, (Q, P): 0, (H, H): 0, (H, P): 0},
             "Y1": {(Q, P): -c / s(2), (H, P): -c / 2, (H, Q): s(3) / 2 * c, (P, P): 0},
             "Y3": {(Q, P): -c / s(2), (H, P): -c / 2, (H, Q): -s(3) / 2 * c},
             "Y2": {(Q, P): c / s(2), (H, P): -c, (H, Q): 0},
             "Y4": {(Q, P): c / s(2), (H, P): -c},
             "JX": {(Q, P): s(3) / 2, (Q, Q): F(-1), (H, H): F(1) / 2, (H, Q): 0},
             "JY": {(Q, P): s(3) / 2, (Q, Q): F(1), (H, H): F(-1) / 2},
             "SX": {(Q, P): 1 / (2 * s(3)), (Q, Q): F(-1) / 3, (H, P): -1 / s(6),
                    (H, Q): -s(2) / 6, (H, H): F(-1) / 6, (P, P): 0},
             "SY": {(Q, P): 1 / (2 * s(3)), (Q, Q): F(1) / 3, (H, P): -1 / s(6),
                    (H, Q): s(2) / 6, (H, H): F(1) / 6},
             "SZ": {(P, P): F(-1) / 2, (Q, Q): F(1) / 6, (H, Q): s(2) / 3, (H, H): F(-1) / 6,
                    (Q, P): 0},
             "R": {(P, P): F(5) / 2, (H, Q): F(5) / 2}}
    for label, elements in shell.items():
        for (row, column), value in elements.items():
            add(label, phase, row, column, value)
    # A d orbit and an s orbit of the next radial number.
    sign = -1 if phase else 1
    add("Y0", phase, D, D, F(8) / 5 * c)
    add("Y0", phase, S1, D, sign * s(F(24) / 5) * c)
    add("Y1", phase, S1, D, sign * -2 / s(5) * c)
    add("Y3", phase, S1, D, sign * -2 / s(5) * c)
    add("Y2", phase, S1, D, 0)
    add("Y4", phase, S1, D, 0)
    add("R", phase, D, D, F(7) / 2)
    add("R", phase, S1, S1, F(7) / 2)
    add("R", phase, S1, S0, sign * s(F(3) / 2))
    add("R", phase, D, S0, s(F(15) / 4))
    add("R", phase, S1, D, sign * s(10))
    add("R", phase, S0, S0, F(3) / 2)
    # Opposite parities: no quadrupole or r^2 element at all.
    for label in ("Y0", "Y1", "Y3", "R"):
        add(label, phase, Q, S0, 0)
        add(label, phase, S1, Q, 0)
    # The s orbit alone.
    for label, value in (("JX", F(1) / 2), ("JY", F(1) / 2), ("SX", F(1) / 2), ("SY", F(1) / 2),
                         ("SZ", F(-1) / 2), ("Y0", 0)):
        add(label, phase, S0, S0, value)
    # The stretched d orbit: <5/2 5/2|Y(2,0)|5/2 5/2> r^2 part, and Sz = -(...)
    add("SZ", phase, DD, DD, F(-1) / 2)
    add("JX", phase, DD, DD, 0)

print("# Elements known in closed form (tests/exact/closed_forms.py), 50 digits")
for label, phase, row, column, value in rows:
    text = "0" if value == 0 else mpmath.nstr(mpmath.mpf(value), 50, min_fixed=-5, max_fixed=5)
    fields = [label, str(phase), *map(str, row), *map(str, column), text]
    print("\t".join(fields))
