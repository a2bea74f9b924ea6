"""Reads an output directory of spme's Matrix Market writer with SciPy and
Python's csv module and prints what they found, one canonical line per item,
for the test to compare with what was written. Values print as the hex of
their 64 bits (bit for bit), a NaN as "nan".

Usage: read_matrix_market.py DIRECTORY
"""
import csv
import os
import struct
import sys

import scipy.io


def bits(value):
    value = float(value)
    if value != value:
        return "nan"
    return "%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]


directory = sys.argv[1]
for name in sorted(os.listdir(directory)):
    path = os.path.join(directory, name)
    if name.endswith(".mtx"):
        rows, columns, entries, layout, field, symmetry = scipy.io.mminfo(path)
        matrix = scipy.io.mmread(path)
        print("file %s %s %dx%d %d %s %s %s" % (name, type(matrix).__name__, matrix.shape[0], matrix.shape[1],
                                               entries, layout, field, symmetry))
        triplets = sorted(zip(matrix.row.tolist(), matrix.col.tolist(), matrix.data.tolist()))
        for row, column, value in triplets:
            print("%d %d %s" % (row + 1, column + 1, bits(value)))
    elif name == "basis.csv":
        with open(path, newline="") as f:
            reader = csv.reader(f)
            print("basis header " + "|".join(next(reader)))
            for set_, source, index, n, l, jh, mh, label, projection in reader:
                # The signed projection from its definition, m (-1)^(l - m - 1/2).
                expected = (int(mh) - 0.5) * (-1) ** (int(l) - int(mh))
                check = "ok" if float(projection) == expected else "projection %s, expected %r" % (projection, expected)
                print("basis %s [%s] %s %s %s %s %s %s %s" % (set_, source, index, n, l, jh, mh, label, check))
    else:
        print("unexpected file " + name)
