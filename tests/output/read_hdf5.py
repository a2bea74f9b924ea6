"""Reads a file of spme's HDF5 writer with h5py and prints what it found, one
canonical line per item, for the test to compare with what was written.
Numbers print as the hex of their 64 bits (bit for bit), a NaN as "nan".

Usage: read_hdf5.py FILE
"""
import struct
import sys

import h5py
import numpy


def bits(value):
    value = float(value)
    if value != value:
        return "nan"
    return "%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]


def text(value):
    if isinstance(value, str):
        return value
    if isinstance(value, numpy.ndarray):
        return "[" + ",".join(str(v) for v in value.tolist()) + "]:" + value.dtype.name
    if isinstance(value, (numpy.floating, float)):
        return bits(value) + ":" + numpy.asarray(value).dtype.name
    if isinstance(value, (numpy.integer, int)):
        return "%d:%s" % (value, numpy.asarray(value).dtype.name)
    return repr(value)


def attributes(obj):
    return " ".join("%s=%s" % (name, text(obj.attrs[name])) for name in sorted(obj.attrs))


with h5py.File(sys.argv[1], "r") as f:
    print("root " + attributes(f))
    for set_name in sorted(f):
        group = f[set_name]
        print("%s %s" % (set_name, attributes(group)))
        basis = group["basis"]
        for column in ("index", "n", "l", "jh", "mh"):
            print("basis %s %s %s" % (column, basis[column].dtype.name, basis[column][()].tolist()))
        print("basis label " + "|".join(basis["label"].asstr()[()].tolist()))
        print("basis projection " + " ".join(bits(v) for v in basis["projection"][()]))
        for op_name in sorted(group):
            if op_name == "basis":
                continue
            op = group[op_name]
            print("operator %s %s" % (op_name, attributes(op)))
            row, column, value = op["row"], op["column"], op["value"]
            print("dtypes %s %s %s shapes %s %s %s" % (row.dtype.name, column.dtype.name, value.dtype.name,
                                                     row.shape, column.shape, value.shape))
            for r, c, v in zip(row[()].tolist(), column[()].tolist(), value[()].tolist()):
                print("%d %d %s" % (r, c, bits(v)))
