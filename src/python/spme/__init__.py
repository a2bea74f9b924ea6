"""spme: exact single-particle matrix elements in a spherical
harmonic-oscillator basis, as NumPy and SciPy objects.

The same engines as the command line `spme compute`, so that a matrix made
here equals, element for element and bit for bit, the one `spme compute`
writes for the same basis and options, and spme.read gives back what it
wrote.

Bases
    basis(notation, scheme="m", projections=None)   "0p", "1s0d", "N<=2", ...
    basis_from_file(path, scheme="m")                one orbit per line
    basis_from_deck(directory, set=1, deck="tamu.dat")
        give a Basis: len(), .states (a NumPy structured array with fields
        n, l, j2, m2, label), .scheme ("m", "j" or "half").

Matrices (scipy.sparse.csr_array)
    matrix(basis, operator, mu=None, ...)   one component in the m-scheme
                                            (or a batch run's operator in
                                            its half-basis)
    reduced(basis_j, operator, ...)         reduced elements, j-scheme

Files
    read(path)   any output of `spme compute` (CSV, JSON, Matrix Market,
                 HDF5): an Output mapping (set, operator, mu) to matrices,
                 with the bases.

Example, the sd shell's quadrupole operator:

    import spme
    sd = spme.basis("1s0d")                      # 12 m-scheme states
    q0 = spme.matrix(sd, "r^2Y_2", mu=0)         # 12 x 12 csr_array
    print(sd.states["label"][:3], q0[0, 0])

Errors are Python exceptions: ValueError for a basis, deck or operator that
the command line refuses (with its diagnostic), OSError for a file that
cannot be read, TypeError and ValueError naming a bad argument. A long
computation runs without the interpreter's lock, on `threads` threads, and
stops at Ctrl-C with KeyboardInterrupt.

Conventions (phases, coupling, Wigner-Eckart, units): docs/conventions.md.
"""

from . import _spme
from ._basis import Basis, basis, basis_from_deck, basis_from_file
from ._matrix import matrix, reduced
from ._read import Output, read

__version__ = _spme.version
__all__ = ["Basis", "Output", "basis", "basis_from_deck", "basis_from_file", "matrix", "read", "reduced"]

# Named as users reach them (spme.Basis, not spme._basis.Basis), in help()
# and in the repr of what they make.
for _name in __all__:
    globals()[_name].__module__ = __name__
del _name
