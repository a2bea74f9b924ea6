"""Errors are Python exceptions: the command line's diagnostic for what it
refuses, TypeError and ValueError naming a bad argument, OSError for a file
that cannot be read; and no value, however hostile, crashes the
interpreter."""

import math
import os

import pytest

import spme
from conftest import EXAMPLES, diagnostic

M = spme.basis("0p")
J = spme.basis("0p", scheme="j")
HALF = spme.basis("0p", scheme="half")
HALF_SX = spme.basis("0p", scheme="half", spin_extent=True)
DECK = os.path.join(EXAMPLES, "sd_shell")

# (what is tried, the exception, words its message holds)
HOSTILE = [
    (lambda: spme.basis(5), TypeError, "notation must be a str, not int"),
    (lambda: spme.basis(None), TypeError, "notation must be a str, not NoneType"),
    (lambda: spme.basis(b"0p"), TypeError, "notation must be a str, not bytes"),
    (lambda: spme.basis(["0p"]), TypeError, "notation must be a str, not list"),
    (lambda: spme.basis("0p\0"), ValueError, "notation holds a NUL character"),
    (lambda: spme.basis("0p", scheme="x"), ValueError, 'scheme takes "m", "j", "half", not "x"'),
    (lambda: spme.basis("0p", scheme=None), TypeError, "scheme must be a str"),
    (lambda: spme.basis("0p", projections="some"), ValueError, 'projections takes "all", "positive"'),
    (lambda: spme.basis("0p", projections=1), TypeError, "projections must be a str"),
    (lambda: spme.basis("0p", scheme="j", projections="all"), ValueError, "the j-scheme has one orbital"),
    (lambda: spme.basis("0p", scheme="half", projections="all"), ValueError, "made for m > 0 only"),
    (lambda: spme.basis("0p", phase_flag=1), TypeError, "phase_flag must be a bool"),
    (lambda: spme.basis("0p", phase_flag=True), ValueError, "belong to the batch run's half-basis"),
    (lambda: spme.basis("N<=" + "9" * 40), ValueError, "beyond 100"),
    (lambda: spme.basis("-1s"), ValueError, "basis:1:1:"),
    (lambda: spme.basis_from_file(None), TypeError, "path must be a path"),
    (lambda: spme.basis_from_file(12), TypeError, "path must be a path"),
    (lambda: spme.basis_from_file(""), ValueError, "path is empty"),
    (lambda: spme.basis_from_file("a\0b"), ValueError, "path holds a NUL character"),
    (lambda: spme.basis_from_deck(DECK, set=0), ValueError, "set takes a set from 1 to 4, not 0"),
    (lambda: spme.basis_from_deck(DECK, set=-1), ValueError, "set takes a set from 1 to 4, not -1"),
    (lambda: spme.basis_from_deck(DECK, set=10**30), ValueError, "set takes a set from 1 to 4"),
    (lambda: spme.basis_from_deck(DECK, set="1"), TypeError, "set must be an int, not str"),
    (lambda: spme.basis_from_deck(DECK, set=1.0), TypeError, "set must be an int, not float"),
    (lambda: spme.basis_from_deck(DECK, set=True), TypeError, "set must be an int, not bool"),
    (lambda: spme.basis_from_deck(DECK, deck="povel1.dat"), ValueError, 'deck takes "tamu.dat", "tamur.dat"'),
    (lambda: spme.basis_from_deck(None), TypeError, "directory must be a path"),
    (lambda: spme.Basis(None), TypeError, "a Basis is made by spme.basis"),
    (lambda: spme.matrix("0p", "r^2"), TypeError, "basis must be a spme.Basis, not str"),
    (lambda: spme.matrix(None, "r^2"), TypeError, "basis must be a spme.Basis, not NoneType"),
    (lambda: spme.matrix(M, None), TypeError, "operator must be a str, not NoneType"),
    (lambda: spme.matrix(M, 2), TypeError, "operator must be a str, not int"),
    (lambda: spme.matrix(M, ""), ValueError, "operator"),
    (lambda: spme.matrix(M, "Q2"), ValueError, 'unknown operator "Q2"; did you mean Y2?'),
    (lambda: spme.matrix(M, "Y_" + "9" * 30, 0), ValueError, "unknown operator"),
    (lambda: spme.matrix(M, "Y_13", 0), ValueError, "above 12"),
    (lambda: spme.matrix(M, "r^" + "9" * 30 + "Y_2", 0), ValueError, "unknown operator"),
    (lambda: spme.matrix(M, "r^13Y_2", 0), ValueError, "above 12"),
    (lambda: spme.matrix(M, "r^2Y_2"), ValueError, "mu: r^2Y_2 has the components mu = -2..2; give one"),
    (lambda: spme.matrix(M, "r^2Y_2", 3), ValueError, "mu: r^2Y_2 has no component mu = 3"),
    (lambda: spme.matrix(M, "r^2Y_2", -3), ValueError, "mu: r^2Y_2 has no component mu = -3"),
    (lambda: spme.matrix(M, "r^2Y_2", 10**30), ValueError, "mu takes a component from -rank to rank"),
    (lambda: spme.matrix(M, "r^2Y_2", -10**30), ValueError, "mu takes a component from -rank to rank"),
    (lambda: spme.matrix(M, "r^2Y_2", 1.5), TypeError, "mu must be an int, not float"),
    (lambda: spme.matrix(M, "r^2Y_2", "0"), TypeError, "mu must be an int, not str"),
    (lambda: spme.matrix(M, "r^2Y_2", True), TypeError, "mu must be an int, not bool"),
    (lambda: spme.matrix(M, "r^2", 0), ValueError, "mu: r^2 has no components; leave mu out"),
    (lambda: spme.matrix(M, "Jx", 1), ValueError, "mu: Jx has no components"),
    (lambda: spme.matrix(M, "r^2", values="legacy"), ValueError, "the standard operators are exact only"),
    (lambda: spme.matrix(M, "r^2", values="fast"), ValueError, 'values takes "exact", "legacy", not "fast"'),
    (lambda: spme.matrix(M, "r^2", radial_phase="up"), ValueError, "radial_phase takes"),
    (lambda: spme.matrix(M, "r^2", length=0), ValueError, "length takes an oscillator length in fm above 0"),
    (lambda: spme.matrix(M, "r^2", length=-1.5), ValueError, "length takes"),
    (lambda: spme.matrix(M, "r^2", length=math.nan), ValueError, "length takes"),
    (lambda: spme.matrix(M, "r^2", length=math.inf), ValueError, "length takes"),
    (lambda: spme.matrix(M, "r^2", length=10**400), ValueError, "length takes"),
    (lambda: spme.matrix(M, "r^2", length="1"), TypeError, "length must be a float, not str"),
    (lambda: spme.matrix(M, "r^2", length=None), TypeError, "length must be a float, not NoneType"),
    (lambda: spme.matrix(M, "r^2", threshold=-1e-300), ValueError, "threshold takes"),
    (lambda: spme.matrix(M, "r^2", threshold=math.nan), ValueError, "threshold takes"),
    (lambda: spme.matrix(M, "r^2", threads=-1), ValueError, "threads takes 0 (every core) or 1 to 1024, not -1"),
    (lambda: spme.matrix(M, "r^2", threads=1025), ValueError, "threads takes 0 (every core) or 1 to 1024"),
    (lambda: spme.matrix(M, "r^2", threads=2**64), ValueError, "threads takes"),
    (lambda: spme.matrix(M, "r^2", threads=1.0), TypeError, "threads must be an int, not float"),
    (lambda: spme.matrix(M, "r^2", threads=None), TypeError, "threads must be an int"),
    (lambda: spme.matrix(J, "r^2Y_2"), ValueError, 'a j-scheme basis has reduced elements: spme.reduced'),
    (lambda: spme.reduced(M, "r^2Y_2"), ValueError, "reduced elements need a j-scheme basis"),
    (lambda: spme.reduced(J, "Jx"), ValueError, "Jx is no spherical tensor and has no reduced elements"),
    (lambda: spme.reduced(J, "r^2Y_2", convention="racah"), ValueError, 'convention takes "edmonds", "clebsch"'),
    (lambda: spme.reduced(J, "Y0"), ValueError, "batch run's operators"),
    (lambda: spme.matrix(HALF, "r^2Y_2", 0), ValueError, '"r^2Y_2" is a standard operator'),
    (lambda: spme.matrix(M, "Y0"), ValueError, '"Y0" is one of the batch run\'s operators'),
    (lambda: spme.matrix(HALF, "Y0", 0), ValueError, "the batch run's operators have no components"),
    (lambda: spme.matrix(HALF, "Y0", length=2.0), ValueError, "length applies to the standard operators"),
    (lambda: spme.matrix(HALF, "Y0", radial_phase="infinity"), ValueError, "carries the decks' phase flag"),
    (lambda: spme.matrix(HALF, "y0"), ValueError, "unknown operator"),
    (lambda: spme.matrix(HALF_SX, "SY"), ValueError, "the spin-extent flag is 1, which leaves out SY and SZ"),
    (lambda: spme.read(None), TypeError, "path must be a path"),
    (lambda: spme.read("/nonexistent/out.csv"), FileNotFoundError, "No such file"),
    (lambda: spme.read("out.csv", scheme="half"), ValueError, 'scheme takes "m", "j"'),
]


@pytest.mark.parametrize("attempt, exception, words", HOSTILE, ids=[case[2] for case in HOSTILE])
def test_hostile_arguments_raise_the_right_exception(attempt, exception, words):
    with pytest.raises(exception) as raised:
        attempt()
    assert words in str(raised.value)


def _deck_cut_after(tmp, lines):
    folder = tmp / "deck"
    folder.mkdir()
    text = open(os.path.join(EXAMPLES, "sd_shell", "tamu.dat")).read().splitlines(keepends=True)
    (folder / "tamu.dat").write_text("".join(text[:lines]))
    return str(folder)


def _basis_file(tmp, text):
    path = tmp / "basis.txt"
    path.write_text(text)
    return str(path)


def _deck(tmp):
    folder = _deck_cut_after(tmp, 2)
    return lambda: spme.basis_from_deck(folder), ["--deck", folder, "--ops", "Y0"]


def _file(text):
    def make(tmp):
        path = _basis_file(tmp, text)
        return lambda: spme.basis_from_file(path), ["--file", path]
    return make


# (name, make(tmp): what is tried in Python and the arguments of `spme
# compute` that ask the same, the exception)
SAME_DIAGNOSTIC = [
    ("unknown letter", lambda tmp: (lambda: spme.basis("0p 0e"), ["0p 0e"]), ValueError),
    ("number too large", lambda tmp: (lambda: spme.basis("N<=101"), ["N<=101"]), ValueError),
    ("shell twice", lambda tmp: (lambda: spme.basis("0p3/2 0p"), ["0p3/2 0p"]), ValueError),
    ("no shell", lambda tmp: (lambda: spme.basis(","), [","]), ValueError),
    ("missing basis file", lambda tmp: (lambda: spme.basis_from_file(str(tmp / "none.txt")),
                                        ["--file", str(tmp / "none.txt")]), OSError),
    ("basis file a directory", lambda tmp: (lambda: spme.basis_from_file(str(tmp)), ["--file", str(tmp)]), OSError),
    ("bad basis line", _file("0p3/2 m=3/2\n1 1 2 x\n"), ValueError),
    ("unphysical basis line", _file("1 1 2 3\n"), ValueError),
    ("mh increasing", _file("1 1 2 1\n1 1 2 2\n"), ValueError),
    ("missing deck", lambda tmp: (lambda: spme.basis_from_deck(str(tmp / "nowhere")),
                                  ["--deck", str(tmp / "nowhere")]), OSError),
    ("deck cut short", _deck, ValueError),
    ("beyond the legacy values", lambda tmp: (lambda: spme.matrix(spme.basis("50s", scheme="half"), "Y0",
                                                                  values="legacy"),
                                              ["50s", "--values", "legacy"]), ValueError),
]


@pytest.mark.parametrize("name, make, exception", SAME_DIAGNOSTIC, ids=[case[0] for case in SAME_DIAGNOSTIC])
def test_refusals_carry_the_command_lines_diagnostic(tmp_path, name, make, exception):
    attempt, args = make(tmp_path)
    with pytest.raises(exception) as raised:
        attempt()
    assert str(raised.value) == diagnostic(*args)


def test_an_unknown_operator_is_named_as_the_command_line_names_it():
    with pytest.raises(ValueError) as raised:
        spme.matrix(M, "Q2")
    assert "--ops: " + str(raised.value) == diagnostic("0p", "--ops", "Q2")


def test_read_refuses_what_is_no_output(tmp_path):
    (tmp_path / "x.csv").write_text("a,b\n1,2\n")
    (tmp_path / "x.basis.csv").write_text("set,source,index,n,l,jh,mh,label,projection\n")
    with pytest.raises(ValueError, match="not the CSV of spme compute"):
        spme.read(tmp_path / "x.csv")
    (tmp_path / "y.csv").write_text("set,operator,row,column,value\n1,Y0,1,1,0.5\n")
    with pytest.raises(OSError, match="y.basis.csv: no basis beside"):
        spme.read(tmp_path / "y.csv")
    (tmp_path / "y.basis.csv").write_text("set,source,index,n,l,jh,mh,label,projection\n1,0s,1,1,0,1,1,0s1/2,0.5\n")
    (tmp_path / "y.csv").write_text("set,operator,row,column,value\n1,Y0,2,1,0.5\n")
    with pytest.raises(ValueError, match="outside the 1 x 1 matrix"):
        spme.read(tmp_path / "y.csv")
    (tmp_path / "y.csv").write_text("set,operator,row,column,value\n1,Y0,1,1,0.5\n1,Y0,1,1,0.5\n")
    with pytest.raises(ValueError, match="given twice"):
        spme.read(tmp_path / "y.csv")
    (tmp_path / "z.json").write_text("{\"values\": 1}")
    with pytest.raises(ValueError, match="not the JSON of spme compute"):
        spme.read(tmp_path / "z.json")
    (tmp_path / "folder").mkdir()
    with pytest.raises(FileNotFoundError):
        spme.read(tmp_path / "folder")


def test_the_interpreter_goes_on_after_every_refusal():
    for attempt, _, _ in HOSTILE:
        with pytest.raises(Exception):
            attempt()
    assert spme.matrix(M, "r^2").nnz == len(M)
