"""Every matrix spme.matrix and spme.reduced make equals, element for
element and bit for bit, what `spme compute` writes for the same basis and
options, read back by spme.read from each of the four formats; and the
bases read back equal the ones made here."""

import os

import pytest

import spme
from conftest import (EXAMPLES, FORMATS, REFERENCE_DECKS, assert_same_basis, assert_same_matrix, compute,
                      write_and_read)

STANDARD = "r^2Y_2 Y_1 Y_3 r^1Y_1 r^3Y_3 C_2 r^2C_2 r^2 r^1 p^2 N H J L S Jx iJy Jz J+ J- J^2 L^2 S^2 l.s"
TENSORS = "r^2Y_2 Y_1 Y_3 r^1Y_1 r^3Y_3 C_2 r^2 r^1 p^2 N H J L S J^2 L^2 S^2 l.s"
BATCH = "Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R"

# (name, compute's arguments, spme.basis's arguments, spme.matrix's or
# spme.reduced's options)
CASES = [
    ("p shell", ["0p", "--ops", "r^2Y_2"], dict(notation="0p"), {}),
    ("N<=2, every operator", ["N<=2", "--ops", STANDARD], dict(notation="N<=2"), {}),
    ("N<=3, phase at infinity, length 1.7, threshold", ["N<=3", "--ops", STANDARD, "--radial-phase", "infinity",
                                                          "--length", "1.7", "--threshold", "0.01"],
     dict(notation="N<=3"), dict(radial_phase="infinity", length=1.7, threshold=0.01)),
    ("m > 0 only", ["1s0d", "--ops", STANDARD, "--projections", "positive"],
     dict(notation="1s0d", projections="positive"), {}),
    ("j-scheme, Edmonds", ["N<=4", "--scheme", "j", "--ops", TENSORS], dict(notation="N<=4", scheme="j"), {}),
    ("j-scheme, Clebsch-Gordan, length 2", ["N<=3", "--scheme", "j", "--ops", TENSORS, "--convention", "clebsch",
                                            "--length", "2", "--radial-phase", "infinity"],
     dict(notation="N<=3", scheme="j"), dict(convention="clebsch", length=2.0, radial_phase="infinity")),
    ("half-basis, exact", ["N<=2", "--threshold", "0"], dict(notation="N<=2", scheme="half"), dict(threshold=0.0)),
    ("half-basis, legacy, phase flag", ["N<=3", "--values", "legacy", "--phase"],
     dict(notation="N<=3", scheme="half", phase_flag=True), dict(values="legacy")),
    ("half-basis, spin extent", ["0f 1p", "--spin-extent", "--ops", "Y0,Y2,JX,JY,SX,R"],
     dict(notation="0f 1p", scheme="half", spin_extent=True), {}),
]


def batch_threshold(operator, options):
    """spme compute's default thresholds of the batch run's operators."""
    if "threshold" in options:
        return options["threshold"]
    return 1e-7 if operator == "R" else 1e-10


def made_here(basis, key, options, threads):
    _, operator, mu = key
    if basis.scheme == "j":
        return spme.reduced(basis, operator, threads=threads, **options)
    if basis.scheme == "half":
        options = dict(options, threshold=batch_threshold(operator, options))
        return spme.matrix(basis, operator, threads=threads, **options)
    return spme.matrix(basis, operator, mu, threads=threads, **options)


# The ranks of the tensors among the operators above; the others have no
# components.
RANKS = {"r^2Y_2": 2, "Y_1": 1, "Y_3": 3, "r^1Y_1": 1, "r^3Y_3": 3, "C_2": 2, "r^2C_2": 2, "J": 1, "L": 1, "S": 1}


def expected_keys(args, scheme):
    names = args[args.index("--ops") + 1].replace(",", " ").split() if "--ops" in args else BATCH.split()
    keys = set()
    for name in names:
        if scheme == "m" and name in RANKS:
            keys |= {(1, name, mu) for mu in range(-RANKS[name], RANKS[name] + 1)}
        else:
            keys.add((1, name, None))
    return keys


@pytest.mark.parametrize("fmt", FORMATS)
@pytest.mark.parametrize("name, args, basis_args, options", CASES, ids=[case[0] for case in CASES])
def test_every_matrix_equals_what_compute_writes(tmp_path, fmt, name, args, basis_args, options):
    written = write_and_read(tmp_path, fmt, args)
    basis = spme.basis(**basis_args)
    assert list(written.bases) == [1]
    assert_same_basis(written.bases[1], basis, fmt)
    expected = expected_keys(args, basis.scheme)
    if fmt == "csv":
        # A CSV has lines for elements only: a matrix without any is not there.
        assert set(written) <= expected
        for key in expected - set(written):
            assert made_here(basis, key, options, threads=0).nnz == 0, key
    else:
        assert set(written) == expected
    for count, key in enumerate(sorted(written, key=str)):
        # One thread or two: the same bits.
        assert_same_matrix(made_here(basis, key, options, threads=1 + count % 2), written[key], f"{name} {key}")


def test_a_basis_file_gives_what_compute_writes(tmp_path):
    path = tmp_path / "sd.txt"
    path.write_text("# the sd shell, some m\n0d5/2 m=5/2\n0d5/2 m=1/2 -3.9\n2 0 1 1\n1 2 2 -1  1.5\n")
    written = write_and_read(tmp_path, "json", ["--file", str(path), "--ops", "r^2Y_2,J"])
    basis = spme.basis_from_file(path)
    assert written.bases[1] == basis
    assert [tuple(s)[:4] for s in basis.states] == [(0, 2, 5, 5), (0, 2, 5, 1), (1, 0, 1, 1), (0, 2, 3, -3)]
    for key in written:
        assert_same_matrix(spme.matrix(basis, key[1], key[2]), written[key], str(key))


def deck_folders():
    folders = [os.path.join(REFERENCE_DECKS, name) for name in sorted(os.listdir(REFERENCE_DECKS))]
    folders += [os.path.join(EXAMPLES, name) for name in sorted(os.listdir(EXAMPLES))]
    return [folder for folder in folders if os.path.isfile(os.path.join(folder, "tamu.dat"))]


@pytest.mark.parametrize("folder", deck_folders(), ids=os.path.basename)
@pytest.mark.parametrize("values, fmt", [("exact", "csv"), ("legacy", "json")])
def test_deck_sets_give_what_compute_writes(tmp_path, folder, values, fmt):
    """Each set of each deck pair, as the run reads it: Y0 .. SZ from
    tamu.dat, R from tamur.dat. Decks with orbits that are not physical
    states have legacy values only, and both refuse the same way."""
    probe = tmp_path / ("deck." + fmt)
    status, errors = compute("--deck", folder, "--values", values, "--format", fmt, "--output", str(probe))
    if status != 0:
        assert values == "exact" and "no exact elements" in errors, errors
        with pytest.raises(ValueError) as raised:
            for deck in ("tamu.dat", "tamur.dat"):
                for set_number in range(1, 5):
                    basis = spme.basis_from_deck(folder, set_number, deck)
                    spme.matrix(basis, "R" if deck == "tamur.dat" else "Y0", values="exact")
        assert str(raised.value) == errors.splitlines()[0][len("spme: "):]
        return
    written = spme.read(probe)
    for key, matrix in written.items():
        set_number, operator, _ = key
        basis = spme.basis_from_deck(folder, set_number, "tamur.dat" if operator == "R" else "tamu.dat")
        assert_same_basis(written.basis_of(key), basis, fmt)
        made = spme.matrix(basis, operator, values=values, threshold=batch_threshold(operator, {}))
        assert_same_matrix(made, matrix, f"{folder} {key}")


@pytest.mark.parametrize("fmt", ["json", "mtx", "hdf5"])
def test_a_deck_pair_in_the_other_formats(tmp_path, fmt):
    """The formats that hold one basis per set: pass one's operators and R
    written apart, where the decks' sets differ."""
    folder = os.path.join(EXAMPLES, "sd_shell")
    sets = [s for s in range(1, 5) if len(spme.basis_from_deck(folder, s))]
    for part, ops in (("one", "Y0,Y1,Y3,Y2,Y4,JX,JY,SX,SY,SZ"), ("two", "R")):
        (tmp_path / part).mkdir()
        written = write_and_read(tmp_path / part, fmt, ["--deck", folder, "--ops", ops])
        assert set(written) == {(s, op, None) for s in sets for op in ops.split(",")}
        for key, matrix in written.items():
            basis = spme.basis_from_deck(folder, key[0], "tamur.dat" if key[1] == "R" else "tamu.dat")
            assert_same_basis(written.basis_of(key), basis, fmt)
            made = spme.matrix(basis, key[1], threshold=batch_threshold(key[1], {}))
            assert_same_matrix(made, matrix, f"{fmt} {key}")
