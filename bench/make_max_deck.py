#!/usr/bin/env python3
"""Writes a maximal deck pair, tamu.dat and tamur.dat, into a folder.

Four sets of 99 orbits each, the largest a deck can hold, filled from the
physical states of the spherical oscillator: shell after shell
(N = 2(n - 1) + l = 0, 1, 2, ...), every (n, l, j) of a shell with its
projections m > 0, until 99 states are reached (the shells up to N = 6 hold
84, so the last 15 come from N = 7). The four sets list the same kind of
states in four orders, so that the pair loops meet different neighbours:

  1. l decreasing within a shell, j = l + 1/2 before l - 1/2, m decreasing;
  2. l increasing within a shell;
  3. j = l - 1/2 before l + 1/2;
  4. m increasing (the angular-momentum listings then lose their steps).

Both headers switch the radial phase on (flag 1); the spin-extent flag is 0,
so pass one computes and lists all ten operators.

Usage: make_max_deck.py FOLDER
"""

import os
import sys

SET_SIZE = 99


def shell_states(big_n, l_order, j_order, m_order):
    """The (n, l, jh, mh) of shell N with m > 0, in the orders asked for."""
    ls = list(range(big_n, -1, -2))
    if l_order == "up":
        ls.reverse()
    states = []
    for l in ls:
        n = (big_n - l) // 2 + 1
        jhs = [l + 1, l] if l > 0 else [1]
        if j_order == "up":
            jhs.reverse()
        for jh in jhs:
            mhs = list(range(jh, 0, -1))
            if m_order == "up":
                mhs.reverse()
            states += [(n, l, jh, mh) for mh in mhs]
    return states


def orbit_set(l_order="down", j_order="down", m_order="down"):
    states = []
    big_n = 0
    while len(states) < SET_SIZE:
        states += shell_states(big_n, l_order, j_order, m_order)
        big_n += 1
    return states[:SET_SIZE]


SETS = [
    orbit_set(),
    orbit_set(l_order="up"),
    orbit_set(j_order="up"),
    orbit_set(m_order="up"),
]


def orbit_records(states):
    """(7(2X,4I2)): seven orbits of ten columns to a record."""
    fields = ["  %2d%2d%2d%2d" % s for s in states]
    return ["".join(fields[k:k + 7]) for k in range(0, len(fields), 7)]


def value_records(count, seed):
    """(7F10.5): one value per orbit, seven to a record."""
    values = ["%10.5f" % (((seed * 37 + k * 11) % 200 - 100) / 8.0) for k in range(count)]
    return ["".join(values[k:k + 7]) for k in range(0, len(values), 7)]


def main():
    # An option (--help) is not a folder to write into.
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    counts = "".join("%2d" % len(s) for s in SETS)

    pass_one = [counts + " 1 0"]
    for number, states in enumerate(SETS, start=1):
        pass_one += orbit_records(states)
        pass_one += value_records(len(states), number)
    pass_two = [counts + " 1"]
    for states in SETS:
        pass_two += orbit_records(states)

    for name, records in (("tamu.dat", pass_one), ("tamur.dat", pass_two)):
        with open(os.path.join(folder, name), "w", newline="\n") as deck:
            deck.write("\n".join(records) + "\n")


if __name__ == "__main__":
    main()
