"""Bases: the states of one set in order, made from the basis notation, a
basis file or a deck, as `spme compute` reads them."""

from . import _arguments as check
from . import _spme

SCHEMES = ("m", "j", "half")


class Basis:
    """The states of one basis, in order: state k is row and column k of
    every matrix computed in it.

    Made by spme.basis, spme.basis_from_file and spme.basis_from_deck, or
    read back by spme.read; not made directly.

    len(basis)     the number of states.
    basis.states   a NumPy structured array, one record per state, with the
                   fields n (radial number from 0), l, j2 (2j), m2 (2m) and
                   label ("0d5/2 m=3/2"). In the j-scheme a state is an
                   orbital |n l j>: m2 is 0 and the label "0d5/2".
                   np.asarray(basis) gives the same array.
    basis.scheme   "m": states |n l j m>, the standard operators' components;
                   "j": orbitals |n l j>, their reduced elements;
                   "half": the batch run's m > 0 half of each shell, with its
                   own eleven operators Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R.
    basis.source   the notation, basis file or deck it came from.
    basis.set      its set number (a deck holds sets 1 to 4; 1 otherwise).
    basis.phase_flag, basis.spin_extent
                   the half-basis' flags, from a deck's header or given to
                   spme.basis: the batch run's radial phase, and SY and SZ
                   left out. False in the m- and j-scheme.
    """

    __slots__ = ("_orbits", "_states")

    def __init__(self, orbits):
        if not isinstance(orbits, _spme.Orbits):
            raise TypeError("a Basis is made by spme.basis, spme.basis_from_file or spme.basis_from_deck")
        self._orbits = orbits
        self._states = None

    def __len__(self):
        return len(self._orbits)

    @property
    def scheme(self):
        return self._orbits.scheme

    @property
    def source(self):
        return self._orbits.source

    @property
    def set(self):
        return self._orbits.set

    @property
    def phase_flag(self):
        return self._orbits.phase_flag

    @property
    def spin_extent(self):
        return self._orbits.spin_extent

    @property
    def states(self):
        if self._states is None:
            import numpy as np

            n, l, j2, m2, labels = self._orbits.table()
            width = max((len(label) for label in labels), default=1)
            states = np.empty(len(labels), dtype=[("n", "i4"), ("l", "i4"), ("j2", "i4"), ("m2", "i4"),
                                                  ("label", f"U{width}")])
            states["n"], states["l"], states["j2"], states["m2"] = n, l, j2, m2
            states["label"] = labels
            states.flags.writeable = False
            self._states = states
        return self._states

    def __array__(self, dtype=None):
        return self.states if dtype is None else self.states.astype(dtype)

    def __eq__(self, other):
        if not isinstance(other, Basis):
            return NotImplemented
        return (self.scheme, self.phase_flag, self.spin_extent, self._orbits.quantum_numbers()) == (
            other.scheme, other.phase_flag, other.spin_extent, other._orbits.quantum_numbers())

    __hash__ = None

    def __repr__(self):
        flags = "".join(f", {name}=True" for name in ("phase_flag", "spin_extent") if getattr(self, name))
        return f"<spme.Basis scheme={self.scheme!r} states={len(self)} source={self.source!r} set={self.set}{flags}>"


def basis(notation, scheme="m", projections=None, *, phase_flag=False, spin_extent=False):
    """The basis of the shells in `notation`, in the order given.

    notation     shells as `spme compute` takes them: "0s1/2 0p3/2 0p1/2",
                 "0p" (both j, j = l + 1/2 first), "1s0d", "N=2" (one
                 oscillator shell), "N<=2" (the shells 0 to 2). Each shell's
                 m run from j down.
    scheme       "m" (default): states |n l j m> for the standard operators
                 (spme.matrix); "j": one orbital per n l j, for reduced
                 elements (spme.reduced); "half": the batch run's basis for
                 its operators Y0 .. R.
    projections  "all" (every m from j down to -j) or "positive" (m > 0
                 only); by default "all" in the m-scheme and "positive" in
                 the half-basis, as `spme compute` does. Not in the j-scheme.
    phase_flag, spin_extent
                 the half-basis' flags, as `spme compute --phase
                 --spin-extent` sets them.

    Raises ValueError with the command line's diagnostic for notation it
    refuses, e.g. 'basis:1:5: unknown orbital letter 'e' in "0p 0e"'.
    """
    check.text("notation", notation)
    check.choice("scheme", scheme, SCHEMES)
    check.optional_text("projections", projections)
    if projections is not None:
        check.choice("projections", projections, ("all", "positive"))
    check.flag("phase_flag", phase_flag)
    check.flag("spin_extent", spin_extent)
    return Basis(_spme.basis_from_notation(notation, scheme, projections, phase_flag, spin_extent))


def basis_from_file(path, scheme="m", *, phase_flag=False, spin_extent=False):
    """The basis of a basis file, one orbit per line in file order: the
    decks' four integers "n l jh mh" (n from 1, jh = j + 1/2, mh = m + 1/2)
    or a label "0d5/2 m=3/2" (n from 0), either followed by an optional
    value; "#" starts a comment. `scheme` and the flags as for spme.basis;
    in the j-scheme the first orbit of each orbital stands for it.

    Raises OSError when the file cannot be read, ValueError for a line the
    command line refuses, both with its diagnostic ("b.txt:3:1: ...").
    """
    path = check.path("path", path)
    check.choice("scheme", scheme, SCHEMES)
    check.flag("phase_flag", phase_flag)
    check.flag("spin_extent", spin_extent)
    return Basis(_spme.basis_from_file(path, scheme, phase_flag, spin_extent))


def basis_from_deck(directory, set=1, deck="tamu.dat"):
    """Set `set` (1 to 4) of a deck of the batch run in `directory`, read as
    the run reads it: a half-basis with the deck's phase and spin-extent
    flags, its orbits as they stand (a deck may hold orbits that are not
    physical states; spme.matrix then computes them as the run does, with
    values="legacy").

    deck         "tamu.dat" (pass one: Y0 .. SZ) or "tamur.dat" (pass two:
                 R), whose sets may differ.

    An empty set gives an empty basis. Raises OSError when the deck cannot
    be opened, ValueError for a record the run cannot read, both with the
    command line's diagnostic.
    """
    directory = check.path("directory", directory)
    check.integer("set", set, 1, 4, "a set from 1 to 4")
    check.choice("deck", deck, ("tamu.dat", "tamur.dat"))
    return Basis(_spme.basis_from_deck(directory, deck == "tamur.dat", set))
