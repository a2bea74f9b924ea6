"""What the tests of the Python module share: the spme executable they
compare with, the deck folders, and the comparison of two matrices bit for
bit. ctest runs each test file with PYTHONPATH naming the package in the
build tree and SPME_EXECUTABLE the program (tests/python/CMakeLists.txt)."""

import os
import subprocess

import numpy as np
import pytest
import scipy.sparse

import spme

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE_DECKS = os.path.join(SOURCE, "tests", "data", "reference")
EXAMPLES = os.path.join(SOURCE, "examples")


def executable():
    path = os.environ.get("SPME_EXECUTABLE")
    if not path:
        pytest.fail("SPME_EXECUTABLE is not set: run the tests through ctest")
    return path


def compute(*args, cwd=None):
    """Runs `spme compute ARGS`; returns its status and error stream."""
    done = subprocess.run([executable(), "compute", *args], cwd=cwd, capture_output=True, text=True)
    return done.returncode, done.stderr


def compute_ok(*args, cwd=None):
    status, errors = compute(*args, cwd=cwd)
    assert status == 0, errors
    return errors


def diagnostic(*args, cwd=None):
    """The one line `spme compute ARGS` prints on failing, after "spme: "
    (and after "compute: " for a usage error)."""
    status, errors = compute(*args, cwd=cwd)
    assert status == 1, errors
    line = errors.splitlines()[0]
    assert line.startswith("spme: "), line
    line = line[len("spme: "):]
    return line[len("compute: "):] if line.startswith("compute: ") else line


def bits(values):
    return np.ascontiguousarray(values, dtype=np.float64).view(np.uint64)


def assert_same_matrix(made, written, what=""):
    """Equal element for element and bit for bit (the sign of a zero too),
    with the same elements stored. A NaN equals a NaN: the files write
    "NaN", without its sign or payload."""
    # A dense array stands for its elements that are not zero.
    made, written = (scipy.sparse.csr_array(m) if not scipy.sparse.issparse(m) else m.tocsr() for m in (made, written))
    assert made.shape == written.shape, what
    made.sort_indices()
    written.sort_indices()
    assert np.array_equal(made.indptr, written.indptr), f"{what}: other rows stored"
    assert np.array_equal(made.indices, written.indices), f"{what}: other columns stored"
    both_nan = np.isnan(made.data) & np.isnan(written.data)
    different = np.flatnonzero((bits(made.data) != bits(written.data)) & ~both_nan)
    assert different.size == 0, f"{what}: {different.size} values differ, first {made.data[different[0]]!r} vs " \
                                f"{written.data[different[0]]!r}"


def assert_same_basis(read_back, made, fmt):
    """The same states in the same scheme; and the same half-basis flags
    where the format records them (CSV records neither, Matrix Market only
    the phase flag)."""
    assert read_back.scheme == made.scheme
    assert (read_back.states == made.states).all()
    if fmt in ("json", "hdf5"):
        assert read_back == made
    elif fmt == "mtx":
        assert read_back.phase_flag == made.phase_flag


FORMATS = ("csv", "json", "mtx", "hdf5")


def write_and_read(tmp_path, fmt, args):
    """`spme compute ARGS` in format FMT, read back by spme.read."""
    target = tmp_path / {"csv": "out.csv", "json": "out.json", "mtx": "out", "hdf5": "out.h5"}[fmt]
    compute_ok(*args, "--format", fmt, "--output", str(target))
    return spme.read(target)
