"""Runs `spme compute` on standard operators and reads what it wrote back,
with readers this project did not write: Python's csv and json modules,
scipy.io.mmread (with scipy.io.mminfo) and h5py.

Used by standard_formats_test.py, standard_wigner_eckart_test.py and
standard_identities_test.py.  Every format is turned into one canonical
form, so the four can be compared with each other and with a reference:

    Output.basis       [(n0, l, two_j, two_m), ...]   state k is basis[k - 1];
                       n0 counts radial nodes from 0 (the files count from 1,
                       jh = j + 1/2, mh = m + 1/2)
    Output.components  {(label, mu): {(row, column): value}}   mu is None for
                       scalars, Cartesian and ladder forms and every
                       j-scheme operator; value is the double read back
    Output.texts       {(label, mu): {(row, column): decimal text}} for the
                       text formats (csv, json, mtx), to check that each value
                       is written as its shortest round-trip decimal
    Output.meta        what the file records of the run: scheme, radial
                       phase, convention, oscillator length (whatever the
                       format holds; csv holds none of it)
    Output.files       the names of the files written (basis companion,
                       Matrix Market files)

A reader raises Malformed when the file is not laid out as documented
(wrong header, a duplicate element, a component named twice, a name that
does not parse).

Missing Python modules: need() exits with status 77 (a skip for ctest), or 1
when SPME_REQUIRE_ALL=1.
"""

import csv
import importlib
import json
import os
import re
import struct
import subprocess
import sys

SKIP = 77


def need(who, *modules):
    """Import the named modules; exit 77 (skip) or, with SPME_REQUIRE_ALL=1, 1 when one is missing."""
    loaded = []
    for name in modules:
        try:
            loaded.append(importlib.import_module(name))
        except ImportError as missing:
            if os.environ.get("SPME_REQUIRE_ALL") == "1":
                print(f"{who}: {missing} (SPME_REQUIRE_ALL=1)", file=sys.stderr)
                sys.exit(1)
            print(f"{who}: skipped: {missing}", file=sys.stderr)
            sys.exit(SKIP)
    return loaded


class Malformed(Exception):
    pass


class NoHdf5(Exception):
    """The spme build has no HDF5 output."""


def bits(value):
    """The 64 bits of a double, for comparisons to the bit (tells -0.0 from 0.0)."""
    return struct.unpack("<Q", struct.pack("<d", float(value)))[0]


def same_double(x, y):
    return bits(x) == bits(y)


def significant_digits(text):
    """The significant decimal digits of a number written in decimal: '0.0310' -> '31'."""
    mantissa = re.split("[eE]", text.strip())[0].lstrip("+-").replace(".", "")
    return mantissa.strip("0") or "0"


def shortest(text):
    """True when text has no more significant digits than Python's repr, the shortest round trip."""
    return len(significant_digits(text)) <= len(significant_digits(repr(float(text))))


# Names a shell treats as one plain word: no blank, quote, glob, redirection,
# substitution or history character.
PLAIN_NAME = re.compile(r"^[A-Za-z0-9._+-]+$")


def plain_file_name(name):
    return bool(PLAIN_NAME.match(name)) and not name.startswith("-")


def state_of(n, l, jh, mh):
    """File orbit (n from 1, jh = j + 1/2, mh = m + 1/2) -> (n from 0, l, 2j, 2m)."""
    return (int(n) - 1, int(l), 2 * int(jh) - 1, 2 * int(mh) - 1)


class Output:
    def __init__(self, fmt):
        self.format = fmt
        self.basis = []
        self.components = {}
        self.texts = {}
        self.meta = {}
        self.files = []

    def add_component(self, label, mu):
        key = (label, mu)
        if key in self.components:
            raise Malformed(f"{self.format}: component {label} mu={mu} written twice")
        self.components[key] = {}
        self.texts[key] = {}
        return key

    def add(self, key, row, column, value, text=None):
        if key not in self.components:
            self.add_component(*key)
        if (row, column) in self.components[key]:
            raise Malformed(f"{self.format}: {key} element ({row}, {column}) written twice")
        if not (1 <= row <= len(self.basis) and 1 <= column <= len(self.basis)):
            raise Malformed(f"{self.format}: {key} element ({row}, {column}) outside the basis of {len(self.basis)}")
        self.components[key][(row, column)] = float(value)
        if text is not None:
            self.texts[key][(row, column)] = text

    def by_states(self, key):
        """{(bra state, ket state): value} of one component."""
        return {(self.basis[r - 1], self.basis[c - 1]): v for (r, c), v in self.components[key].items()}


def run_spme(spme, args, out, fmt):
    """Run spme compute ARGS --format FMT -o OUT; raise NoHdf5 for a build without HDF5."""
    cmd = [spme, "compute"] + list(args) + ["--format", fmt, "-o", out, "--force"]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        if fmt == "hdf5" and "no HDF5" in done.stderr:
            raise NoHdf5(done.stderr.strip())
        raise RuntimeError(f"{' '.join(cmd)}: status {done.returncode}: {done.stderr.strip()}")
    return cmd


# ---------------------------------------------------------------------------
# CSV: PATH and its basis companion PATH.basis.csv (".csv" replaced).

CSV_HEADER = ["set", "operator", "mu", "row", "column", "value"]
BASIS_HEADER = ["set", "source", "index", "n", "l", "jh", "mh", "label", "projection",
                "scheme", "radial_phase", "convention", "oscillator_length"]


def read_basis_csv(path, out):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    if not rows or rows[0] != BASIS_HEADER:
        raise Malformed(f"{path}: header {rows[:1]}, expected {BASIS_HEADER}")
    for k, row in enumerate(rows[1:], start=1):
        if len(row) != len(BASIS_HEADER):
            raise Malformed(f"{path}: line {k + 1} has {len(row)} fields")
        record = dict(zip(BASIS_HEADER, row))
        if record["set"] != "1" or int(record["index"]) != k:
            raise Malformed(f"{path}: line {k + 1}: set {record['set']} index {record['index']}")
        out.basis.append(state_of(record["n"], record["l"], record["jh"], record["mh"]))
        out.meta.setdefault("labels", []).append(record["label"])
        # The run's scheme and conventions, the same on every line.
        run = {"scheme": record["scheme"], "radial_phase": record["radial_phase"],
               "oscillator_length": float(record["oscillator_length"])}
        if record["convention"]:
            run["convention"] = record["convention"]
        for key, value in run.items():
            if out.meta.setdefault(key, value) != value:
                raise Malformed(f"{path}: line {k + 1}: {key} {value!r} after {out.meta[key]!r}")


def read_csv(path):
    out = Output("csv")
    companion = path[:-4] + ".basis.csv" if path.endswith(".csv") else path + ".basis.csv"
    out.files = [os.path.basename(path), os.path.basename(companion)]
    read_basis_csv(companion, out)
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    if not rows or rows[0] != CSV_HEADER:
        raise Malformed(f"{path}: header {rows[:1]}, expected {CSV_HEADER}")
    for k, row in enumerate(rows[1:], start=2):
        if len(row) != len(CSV_HEADER):
            raise Malformed(f"{path}: line {k} has {len(row)} fields")
        s, label, mu, r, c, v = row
        if s != "1":
            raise Malformed(f"{path}: line {k}: set {s}")
        if mu != "" and not re.fullmatch(r"-?[0-9]+", mu):
            raise Malformed(f"{path}: line {k}: mu {mu!r}")
        out.add((label, int(mu) if mu != "" else None), int(r), int(c), float(v), v)
    return out


# ---------------------------------------------------------------------------
# JSON: one document; numbers kept as their text.


class Number(str):
    """A JSON number as written."""


def read_json(path):
    out = Output("json")
    out.files = [os.path.basename(path)]
    with open(path) as f:
        doc = json.load(f, parse_float=Number, parse_int=Number)
    for key in ("values", "scheme", "radial_phase", "convention"):
        if key in doc:
            out.meta[key] = doc[key]
    if "oscillator_length" in doc:
        out.meta["oscillator_length"] = float(doc["oscillator_length"])
    passes = doc["passes"]
    if len(passes) != 1 or len(passes[0]["sets"]) != 1:
        raise Malformed(f"{path}: {len(passes)} passes, expected one pass of one set")
    the_set = passes[0]["sets"][0]
    if int(the_set["set"]) != 1:
        raise Malformed(f"{path}: set {the_set['set']}")
    for o in the_set["orbits"]:
        out.basis.append(state_of(o["n"], o["l"], o["jh"], o["mh"]))
        out.meta.setdefault("labels", []).append(o["label"])
    for op in the_set["operators"]:
        mu = op.get("mu")
        if mu is not None and not re.fullmatch(r"-?[0-9]+", mu):
            raise Malformed(f"{path}: {op['label']}: mu {mu!r} is not an integer")
        key = out.add_component(op["label"], int(mu) if mu is not None else None)
        out.meta.setdefault("thresholds", set()).add(float(op["threshold"]))
        for element in op["elements"]:
            r, c, v = element
            if not (re.fullmatch("[0-9]+", r) and re.fullmatch("[0-9]+", c)):
                raise Malformed(f"{path}: {op['label']}: row or column {r!r}, {c!r} is not an integer")
            out.add(key, int(r), int(c), float(v), str(v))
    return out


# ---------------------------------------------------------------------------
# Matrix Market: a directory of set1_<name>[_mu+-k].mtx and basis.csv.

MTX_NAME = re.compile(r"^set1_(?P<name>.+?)(?:_mu(?P<mu>0|[+-][1-9][0-9]*))?\.mtx$")


def mtx_file_name(label, mu):
    """The file spme writes for one component: '^' left out, mu with its sign (mu0 without)."""
    suffix = "" if mu is None else ("_mu0" if mu == 0 else f"_mu{mu:+d}")
    return f"set1_{label.replace('^', '')}{suffix}.mtx"


def read_mtx(directory, labels):
    """labels: the operator names asked for, to undo the '^' the file names leave out."""
    scipy_io = importlib.import_module("scipy.io")
    out = Output("mtx")
    names = sorted(os.listdir(directory))
    out.files = names
    if "basis.csv" not in names:
        raise Malformed(f"{directory}: no basis.csv")
    read_basis_csv(os.path.join(directory, "basis.csv"), out)
    by_file_name = {}
    for label in labels:
        by_file_name.setdefault(label.replace("^", ""), set()).add(label)
    for name in names:
        if name == "basis.csv":
            continue
        m = MTX_NAME.match(name)
        if not m:
            raise Malformed(f"{directory}: file {name!r} is not set1_<name>[_mu+-k].mtx")
        candidates = sorted(by_file_name.get(m.group("name"), ()))
        if len(candidates) != 1:
            raise Malformed(f"{directory}: file {name!r} names no single operator asked for ({candidates})")
        label = candidates[0]
        mu = int(m.group("mu")) if m.group("mu") is not None else None
        path = os.path.join(directory, name)
        rows, cols, entries, fmt, field, symmetry = scipy_io.mminfo(path)
        if (fmt, field, symmetry) != ("coordinate", "real", "general"):
            raise Malformed(f"{path}: {fmt} {field} {symmetry}, expected coordinate real general")
        if (rows, cols) != (len(out.basis), len(out.basis)):
            raise Malformed(f"{path}: shape {rows}x{cols}, basis of {len(out.basis)}")
        matrix = scipy_io.mmread(path)
        coo = matrix.tocoo() if hasattr(matrix, "tocoo") else matrix
        if coo.nnz != entries:
            raise Malformed(f"{path}: {coo.nnz} entries read, header says {entries}")
        key = out.add_component(label, mu)
        texts = {}
        with open(path) as f:
            comments = []
            lines = iter(f)
            for line in lines:
                if line.startswith("%"):
                    comments.append(line)
                    continue
                break  # the size line
            for line in lines:
                if line.strip():
                    r, c, v = line.split()
                    texts[(int(r), int(c))] = v
        for r, c, v in zip(coo.row.tolist(), coo.col.tolist(), coo.data.tolist()):
            out.add(key, r + 1, c + 1, v, texts.get((r + 1, c + 1)))
        out.meta.setdefault("comments", {})[name] = "".join(comments)
    return out


# ---------------------------------------------------------------------------
# HDF5: /set1/<label>[_mu+-k] with datasets row, column, value.


def hdf5_group_name(label, mu):
    return label + ("" if mu is None else ("_mu0" if mu == 0 else f"_mu{mu:+d}"))


def read_hdf5(path):
    h5py = importlib.import_module("h5py")
    out = Output("hdf5")
    out.files = [os.path.basename(path)]
    with h5py.File(path, "r") as f:
        for key, value in f.attrs.items():
            if key in ("values", "scheme", "radial_phase", "convention"):
                out.meta[key] = value.decode() if isinstance(value, bytes) else str(value)
        if "oscillator_length" in f.attrs:
            out.meta["oscillator_length"] = float(f.attrs["oscillator_length"])
        if list(f) != ["set1"]:
            raise Malformed(f"{path}: groups {list(f)}, expected set1")
        group = f["set1"]
        basis = group["basis"]
        for n, l, jh, mh in zip(*(basis[c][()].tolist() for c in ("n", "l", "jh", "mh"))):
            out.basis.append(state_of(n, l, jh, mh))
        out.meta["labels"] = [x.decode() if isinstance(x, bytes) else x for x in basis["label"][()].tolist()]
        for name in group:
            if name == "basis":
                continue
            op = group[name]
            label = op.attrs["label"]
            label = label.decode() if isinstance(label, bytes) else str(label)
            mu = int(op.attrs["mu"]) if "mu" in op.attrs else None
            if name != hdf5_group_name(label, mu):
                raise Malformed(f"{path}: group {name!r} holds label {label!r} mu={mu}")
            key = out.add_component(label, mu)
            row, column, value = (op[d][()] for d in ("row", "column", "value"))
            if value.dtype.name != "float64":
                raise Malformed(f"{path}: {name}/value is {value.dtype.name}")
            if int(op.attrs["entries"]) != len(value) or list(op.attrs["shape"]) != [len(out.basis)] * 2:
                raise Malformed(f"{path}: {name}: attributes entries/shape do not match the data")
            out.meta.setdefault("thresholds", set()).add(float(op.attrs["threshold"]))
            for r, c, v in zip(row.tolist(), column.tolist(), value.tolist()):
                out.add(key, int(r), int(c), v)
    return out


FORMATS = ("csv", "json", "mtx", "hdf5")


def compute_and_read(spme, args, labels, fmt, scratch, stem):
    """Run spme compute ARGS in format FMT into SCRATCH and read it back."""
    target = os.path.join(scratch, stem + {"csv": ".csv", "json": ".json", "mtx": "", "hdf5": ".h5"}[fmt])
    run_spme(spme, args, target, fmt)
    if fmt == "csv":
        return read_csv(target)
    if fmt == "json":
        return read_json(target)
    if fmt == "mtx":
        return read_mtx(target, labels)
    return read_hdf5(target)
