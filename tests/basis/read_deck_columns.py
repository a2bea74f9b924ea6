#!/usr/bin/env python3
"""Reads a pass-one deck by its columns alone, independently of spme's
record layer, and prints one line per orbit: set n l jh mh value.

Header: six 2-column integers (four set counts, phase, spin extent). Per
set: orbit records of seven 10-column orbits (2 ignored columns, then n, l,
jh, mh in two columns each), then value records of seven 10-column reals;
an empty set still has one record of each."""
import sys


def field(record, first, width):
    return record[first:first + width].ljust(width)


def main(path):
    with open(path, newline="") as deck:
        records = deck.read().split("\n")
    header = records[0]
    counts = [int(field(header, 2 * k, 2)) for k in range(4)]
    print("flags", int(field(header, 8, 2)), int(field(header, 10, 2)))
    at = 1
    for s, count in enumerate(counts, start=1):
        chunks = max(1, -(-count // 7))
        orbits = []
        for r in range(chunks):
            record = records[at + r]
            for k in range(min(7, count - 7 * r)):
                base = 10 * k + 2
                orbits.append([int(field(record, base + 2 * q, 2)) for q in range(4)])
        at += chunks
        values = []
        for r in range(chunks):
            record = records[at + r]
            for k in range(min(7, count - 7 * r)):
                text = field(record, 10 * k, 10)
                assert "." in text, text
                values.append(float(text))
        at += chunks
        for orbit, value in zip(orbits, values):
            print(s, *orbit, repr(value))


if __name__ == "__main__":
    main(sys.argv[1])
