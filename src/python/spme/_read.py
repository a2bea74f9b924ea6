"""The outputs of `spme compute` read back into the objects spme.matrix
makes: every format (CSV with its basis companion, JSON, a Matrix Market
directory, HDF5), each with the readers other programs use (csv, json,
scipy.io.mmread, h5py), imported when a file needs them: `import spme`
stays quick."""

import collections.abc
import os

from . import _arguments as check
from . import _spme
from ._basis import Basis
from ._matrix import csr

_HDF5_SIGNATURE = b"\x89HDF\r\n\x1a\n"
_NON_FINITE = {"NaN": float("nan"), "Infinity": float("inf"), "-Infinity": float("-inf")}


class Output(collections.abc.Mapping):
    """What one run of `spme compute` wrote, read back by spme.read.

    A mapping from (set, operator, mu) to the matrix, a
    scipy.sparse.csr_array (csr_matrix where SciPy has no csr_array) of
    shape (len(basis), len(basis)) with exactly the doubles of the file:
    out[1, "r^2Y_2", 0], out[1, "Y0", None]. mu is None for an operator
    without components (scalars, Cartesian forms, the batch run's eleven,
    the j-scheme's reduced elements). The matrices hold what the file
    holds: the lower triangle of the batch run's operators, both triangles
    of the standard ones. A CSV has lines for elements only, so a matrix
    without any is missing from it (every other format holds it, empty).

    out.bases      {set: Basis}: the basis of each set, with the
                   half-basis' flags where the file records them (not in
                   CSV, only the phase flag in Matrix Market). A deck pair
                   (`spme compute --deck`) gives a set twice in CSV and JSON,
                   from tamu.dat for Y0 .. SZ and from tamur.dat for R; then
                   out.bases holds tamu.dat's, and out.basis_of(key) the one
                   of each matrix.
    out.format     "csv", "json", "mtx" or "hdf5".
    out.values     "exact" or "legacy" (None in CSV, which does not say).
    out.scheme     "m", "j" or "half".
    out.radial_phase, out.convention, out.length
                   the standard operators' conventions where the file
                   records them (None in CSV, and where they do not apply).
    """

    def __init__(self, format, values, scheme, radial_phase=None, convention=None, length=None):
        self.format = format
        self.values = values
        self.scheme = scheme
        self.radial_phase = radial_phase
        self.convention = convention
        self.length = length
        self.bases = {}
        self._matrices = {}
        self._basis_of = {}

    def _add(self, key, matrix, basis):
        if key in self._matrices:
            raise ValueError(f"{key} is given twice")
        self._matrices[key] = matrix
        self._basis_of[key] = basis
        self.bases.setdefault(key[0], basis)

    def basis_of(self, key):
        """The basis of matrix `key` (set, operator, mu)."""
        return self._basis_of[key]

    def __getitem__(self, key):
        return self._matrices[key]

    def __iter__(self):
        return iter(self._matrices)

    def __len__(self):
        return len(self._matrices)

    def __repr__(self):
        return f"<spme.Output {self.format} scheme={self.scheme!r} values={self.values!r} matrices={len(self)}>"


def read(path, scheme=None):
    """Reads back what `spme compute` wrote to `path`: a CSV file (with its
    basis companion, "x.csv" beside "x.basis.csv"), a JSON file, a Matrix
    Market directory or an HDF5 file, told apart by their contents. Returns
    an spme.Output: the matrices keyed by (set, operator, mu), and the bases.

    scheme       a CSV does not record the scheme of its standard
                 operators; it is told from the mu column and the basis, and
                 "m" or "j" here overrides that (needed only for a j-scheme
                 CSV of scalars alone over orbitals of j = 1/2).

    Raises OSError for a file that cannot be read, ValueError for one that
    is not such an output.
    """
    path = check.path("path", path)
    if scheme is not None:
        check.choice("scheme", scheme, ("m", "j"))
    if os.path.isdir(path):
        return _read_matrix_market(path)
    with open(path, "rb") as file:
        start = file.read(8)
    if start == _HDF5_SIGNATURE:
        return _read_hdf5(path)
    if start.lstrip().startswith(b"{"):
        return _read_json(path)
    return _read_csv(path, scheme)


def _number(text, where):
    if isinstance(text, (int, float)) and not isinstance(text, bool):
        return float(text)
    if text in _NON_FINITE:
        return _NON_FINITE[text]
    try:
        return float(text)
    except (TypeError, ValueError):
        raise ValueError(f"{where}: {text!r} is not a value") from None


def _matrix(rows, columns, values, size, where):
    """The csr array of elements given by rows and columns from 1, in any
    order, each at most once."""
    import numpy as np

    rows = np.asarray(rows, dtype=np.int64) - 1
    columns = np.asarray(columns, dtype=np.int64) - 1
    values = np.asarray(values, dtype=np.float64)
    if rows.size and (rows.min() < 0 or columns.min() < 0 or rows.max() >= size or columns.max() >= size):
        raise ValueError(f"{where}: an element lies outside the {size} x {size} matrix")
    order = np.lexsort((columns, rows))
    rows, columns, values = rows[order], columns[order], values[order]
    if rows.size > 1 and np.any((rows[1:] == rows[:-1]) & (columns[1:] == columns[:-1])):
        raise ValueError(f"{where}: an element is given twice")
    indptr = np.zeros(size + 1, dtype=np.int64)
    np.cumsum(np.bincount(rows, minlength=size), out=indptr[1:])
    index = np.int32 if size < 2**31 and rows.size < 2**31 else np.int64
    return csr((values, columns.astype(index), indptr.astype(index)), size)


def _basis(rows, scheme, source, set_number, phase_flag=False, spin_extent=False):
    """A basis from rows (n, l, jh, mh) of an output's table. The flags
    are the half-basis' only."""
    half = scheme == "half"
    return Basis(_spme.basis_from_table([tuple(int(x) for x in row) for row in rows], scheme, source, set_number,
                                        bool(phase_flag) and half, bool(spin_extent) and half))


def _basis_groups(path):
    """The groups of consecutive rows of a basis table (a CSV basis
    companion or basis.csv) with one set and source: [(set, source, rows)],
    and what the table records of the run: {} for the batch run's
    operators, else the scheme, radial phase, convention and length that
    the standard operators' tables give on every line."""
    import csv

    batch_header = ["set", "source", "index", "n", "l", "jh", "mh", "label", "projection"]
    standard_header = batch_header + ["scheme", "radial_phase", "convention", "oscillator_length"]
    groups = []
    run = {}
    with open(path, newline="", encoding="utf-8") as file:
        table = csv.reader(file)
        header = next(table, None)
        if header not in (batch_header, standard_header):
            raise ValueError(f"{path}: not the basis table of spme compute")
        for number, fields in enumerate(table, start=2):
            if len(fields) != len(header):
                raise ValueError(f"{path}:{number}: {len(fields)} fields, not {len(header)}")
            try:
                set_number, n, l, jh, mh = (int(fields[k]) for k in (0, 3, 4, 5, 6))
            except ValueError:
                raise ValueError(f"{path}:{number}: a quantum number is not a whole number") from None
            if len(header) > len(batch_header):
                here = {"scheme": fields[9], "radial_phase": fields[10], "convention": fields[11] or None,
                        "length": float(fields[12])}
                if run and here != run:
                    raise ValueError(f"{path}:{number}: the scheme or conventions differ from the lines before")
                run = here
            if not groups or groups[-1][:2] != (set_number, fields[1]):
                groups.append((set_number, fields[1], []))
            groups[-1][2].append((n, l, jh, mh))
    return groups, run


def _companion(path):
    return path[:-4] + ".basis.csv" if len(path) > 4 and path.endswith(".csv") else path + ".basis.csv"


def _csv_scheme(standard, mus, names, groups, scheme):
    """The scheme of a CSV: half without a mu column; otherwise m when a
    line has a mu, j when an operator with components has none, and for
    scalars alone j only when the basis holds one top state per orbital of
    j > 1/2."""
    if not standard:
        return "half"
    if scheme is not None:
        return scheme
    if any(mu is not None for mu in mus):
        return "m"
    if any(_spme.has_components(name) for name in names):
        return "j"
    for _, _, rows in groups:
        orbitals = {(n, l, jh) for n, l, jh, _ in rows}
        if len(orbitals) != len(rows) or any(mh != jh for _, _, jh, mh in rows):
            return "m"
    return "j" if any(jh > 1 for _, _, rows in groups for _, _, jh, _ in rows) else "m"


def _read_csv(path, scheme):
    import csv

    companion = _companion(path)
    if not os.path.exists(companion):
        raise OSError(f"{companion}: no basis beside {path}; spme.read needs the basis companion that "
                      "`spme compute --output` writes")
    groups, run = _basis_groups(companion)
    elements = {}
    with open(path, newline="", encoding="utf-8") as file:
        table = csv.reader(file)
        header = next(table, None)
        standard = header == ["set", "operator", "mu", "row", "column", "value"]
        if not standard and header != ["set", "operator", "row", "column", "value"]:
            raise ValueError(f"{path}: not the CSV of spme compute (no header set,operator,...)")
        width = len(header)
        for number, fields in enumerate(table, start=2):
            if len(fields) != width:
                raise ValueError(f"{path}:{number}: {len(fields)} fields, not {width}")
            where = f"{path}:{number}"
            try:
                set_number = int(fields[0])
                mu = int(fields[2]) if standard and fields[2] else None
                row, column = int(fields[-3]), int(fields[-2])
            except ValueError:
                raise ValueError(f"{where}: a set, mu, row or column is not a whole number") from None
            lists = elements.setdefault((set_number, fields[1], mu), ([], [], []))
            lists[0].append(row)
            lists[1].append(column)
            lists[2].append(_number(fields[-1], where))
    if scheme is None and run:
        scheme = run["scheme"]
    scheme = _csv_scheme(standard, [key[2] for key in elements], {key[1] for key in elements}, groups, scheme)
    output = Output("csv", None, scheme, run.get("radial_phase"), run.get("convention"), run.get("length"))
    bases = {}
    for set_number, source, rows in groups:
        bases.setdefault(set_number, []).append(_basis(rows, scheme, source, set_number))
    for key, (rows, columns, values) in elements.items():
        choices = bases.get(key[0])
        if not choices:
            raise ValueError(f"{path}: set {key[0]} has no basis in {companion}")
        # A deck pair gives the set twice: tamu.dat's for pass one, then
        # tamur.dat's for R.
        basis = choices[-1] if key[1] == "R" else choices[0]
        output._add(key, _matrix(rows, columns, values, len(basis), f"{path}: {key}"), basis)
    for set_number, choices in bases.items():
        output.bases.setdefault(set_number, choices[0])
    output.bases = dict(sorted(output.bases.items()))
    return output


def _read_json(path):
    import json

    with open(path, encoding="utf-8") as file:
        try:
            document = json.load(file)
        except json.JSONDecodeError as error:
            raise ValueError(f"{path}: not JSON: {error}") from None
    try:
        scheme = document.get("scheme", "half")
        output = Output("json", document["values"], scheme, document.get("radial_phase"),
                        document.get("convention"), document.get("oscillator_length"))
        for part in document["passes"]:
            for entry in part["sets"]:
                set_number = entry["set"]
                rows = [(o["n"], o["l"], o["jh"], o["mh"]) for o in entry["orbits"]]
                basis = _basis(rows, scheme, entry["source"], set_number, entry.get("radial_phase"),
                               entry.get("sx_only"))
                output.bases.setdefault(set_number, basis)
                for op in entry["operators"]:
                    key = (set_number, op["label"], op.get("mu"))
                    where = f"{path}: set {set_number} {op['label']}"
                    triples = op["elements"]
                    output._add(key, _matrix([t[0] for t in triples], [t[1] for t in triples],
                                             [_number(t[2], where) for t in triples], len(basis), where), basis)
    except (KeyError, TypeError, IndexError) as error:
        raise ValueError(f"{path}: not the JSON of spme compute ({type(error).__name__}: {error})") from None
    return output


_MTX_PATTERNS = None


def _mtx_patterns():
    """The comment lines of a Matrix Market file of spme compute that name
    the operator and set, the scheme, the oscillator length and the phase
    flag, compiled on first use."""
    global _MTX_PATTERNS
    if _MTX_PATTERNS is None:
        import re

        _MTX_PATTERNS = (
            re.compile(r"^% spme \S+: operator (\S+) of set (\d+), values (\w+)(?:, component mu = (-?\d+))?$"),
            re.compile(r"^% Scheme (\w+): .*Radial phase (\w+)(?:, reduced elements \((\w+)\))?\.$"),
            re.compile(r"Oscillator length ([^ ]+?)(?: fm|\.?$)"),
            re.compile(r"^% Radial phase \(-1\)\^\(n_row \+ n_column\): (on|off)\."),
        )
    return _MTX_PATTERNS


def _mtx_header(path):
    """The comment lines of a Matrix Market file of spme compute: the
    operator, set, mu, values, scheme and conventions they name."""
    operator, scheme, length, flag = _mtx_patterns()
    found = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            if not line.startswith("%"):
                break
            line = line.rstrip("\n")
            if match := operator.match(line):
                found["operator"], found["set"], found["values"] = match[1], int(match[2]), match[3]
                found["mu"] = None if match[4] is None else int(match[4])
            elif match := scheme.match(line):
                found["scheme"], found["radial_phase"], found["convention"] = match[1], match[2], match[3]
            elif match := flag.match(line):
                found["phase_flag"] = match[1] == "on"
            if match := length.search(line):
                found["length"] = float(match[1])
    if "operator" not in found:
        raise ValueError(f"{path}: not a Matrix Market file of spme compute (no operator in its comments)")
    return found


def _read_matrix_market(directory):
    import scipy.io

    groups = {}
    for set_number, source, rows in _basis_groups(os.path.join(directory, "basis.csv"))[0]:
        if set_number in groups:
            raise ValueError(f"{directory}/basis.csv: set {set_number} is given twice")
        groups[set_number] = (source, rows)
    names = sorted(name for name in os.listdir(directory) if name.endswith(".mtx"))
    headers = [(name, _mtx_header(os.path.join(directory, name))) for name in names]
    first = headers[0][1] if headers else {}
    scheme = first.get("scheme", "half")
    output = Output("mtx", first.get("values"), scheme, first.get("radial_phase"), first.get("convention"),
                    first.get("length") if scheme != "half" else None)
    flags = {header["set"]: header.get("phase_flag", False) for _, header in headers}
    for set_number, (source, rows) in sorted(groups.items()):
        output.bases[set_number] = _basis(rows, scheme, source, set_number, flags.get(set_number, False))
    for name, header in headers:
        where = os.path.join(directory, name)
        basis = output.bases.get(header["set"])
        if basis is None:
            raise ValueError(f"{where}: set {header['set']} has no basis in basis.csv")
        coo = scipy.io.mmread(where)
        if coo.shape != (len(basis), len(basis)):
            raise ValueError(f"{where}: {coo.shape[0]} x {coo.shape[1]}, but set {header['set']} has "
                             f"{len(basis)} states")
        output._add((header["set"], header["operator"], header["mu"]),
                    _matrix(coo.row + 1, coo.col + 1, coo.data, len(basis), where), basis)
    return output


def _text(value):
    return value.decode() if isinstance(value, bytes) else str(value)


def _read_hdf5(path):
    try:
        import h5py
    except ImportError:
        raise ImportError("reading HDF5 needs h5py (Debian: python3-h5py)") from None
    with h5py.File(path, "r") as file:
        attrs = file.attrs
        scheme = _text(attrs["scheme"]) if "scheme" in attrs else "half"
        output = Output("hdf5", _text(attrs["values"]), scheme,
                        _text(attrs["radial_phase"]) if "radial_phase" in attrs else None,
                        _text(attrs["convention"]) if "convention" in attrs else None,
                        float(attrs["oscillator_length"]) if scheme != "half" else None)
        for name, group in file.items():
            set_number = int(group.attrs["set"])
            table = group["basis"]
            rows = zip(*(table[field][()] for field in ("n", "l", "jh", "mh")))
            # The batch run's flags; a file of standard operators has none.
            basis = _basis(rows, scheme, _text(group.attrs["source"]), set_number,
                           int(group.attrs.get("radial_phase", 0)), int(group.attrs.get("sx_only", 0)))
            output.bases[set_number] = basis
            for op_name, op in group.items():
                if op_name == "basis":
                    continue
                mu = int(op.attrs["mu"]) if "mu" in op.attrs else None
                where = f"{path}: /{name}/{op_name}"
                output._add((set_number, _text(op.attrs["label"]), mu),
                            _matrix(op["row"][()], op["column"][()], op["value"][()], len(basis), where), basis)
    output.bases = dict(sorted(output.bases.items()))
    return output
