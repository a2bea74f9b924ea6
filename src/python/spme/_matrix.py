"""One operator's matrix in one basis, as a SciPy sparse array."""

from . import _arguments as check
from . import _spme
from ._basis import Basis

_sparse = None


def sparse_module():
    """scipy.sparse, imported on first use: `import spme` stays quick."""
    global _sparse
    if _sparse is None:
        import scipy.sparse

        _sparse = scipy.sparse
    return _sparse


def csr(arrays, size):
    """A csr_array (a csr_matrix where SciPy has no csr_array) of the three
    arrays, whose columns are in order within each row, without copying."""
    sparse = sparse_module()
    kind = getattr(sparse, "csr_array", None) or sparse.csr_matrix
    result = kind(arrays, shape=(size, size), copy=False)
    result.has_canonical_format = True
    return result


def _threads(threads):
    return check.integer("threads", threads, 0, 1024, "0 (every core) or 1 to 1024")


def _basis(value):
    if not isinstance(value, Basis):
        raise TypeError(f"basis must be a spme.Basis, not {type(value).__name__}")
    return value


def matrix(basis, operator, mu=None, values="exact", radial_phase="origin", length=1.0, threshold=0.0, threads=0):
    """One component of an operator's matrix in `basis`, as a
    scipy.sparse.csr_array (a csr_matrix where the installed SciPy has no
    csr_array) of shape (len(basis), len(basis)), its columns in order
    within each row. Every element is the double `spme compute` writes for
    the same basis and options, bit for bit.

    In the m-scheme (spme.basis(..., scheme="m")) the matrix is complete,
    both triangles: element [a, b] is <a|O_mu|b>.
    operator     a standard operator: "r^2Y_2", "Y_1", "r^3C_3", "r^2", "p^2",
                 "N", "H", "J", "L", "S", "Jx", "iJy", "Jz", "J+", "J-", "J^2",
                 "l.s", ... (docs/conventions.md).
    mu           the component of a tensor of rank > 0, -rank .. rank
                 (required for it); None for scalars and Cartesian forms.
    radial_phase "origin" (radial functions positive near the origin) or
                 "infinity" (positive at large r: elements times (-1)^(n+n')).
    length       the oscillator length b in fm (elements of r^K carry b^K,
                 of p^2 b^-2).

    In a half-basis (scheme="half", or spme.basis_from_deck) the operator is
    one of the batch run's eleven, "Y0" "Y1" "Y3" "Y2" "Y4" "JX" "JY" "SX"
    "SY" "SZ" "R", with the basis's phase and spin-extent flags, and the
    matrix holds the lower triangle only (row >= column), as the listings
    hold it: the upper triangle is not the mirror of the lower one for
    every operator and is not computed.
    values       "exact" (the exact value correctly rounded) or "legacy" (the
                 batch run's own arithmetic); the standard operators are
                 exact only.

    threshold    elements of smaller magnitude are left out; zeros always
                 are. `spme compute`'s default for the batch run's operators
                 is 1e-10 (1e-7 for R); pass it to match.
    threads      0 (default): every core; or 1 to 1024.

    A j-scheme basis takes spme.reduced. The computation runs without the
    interpreter's lock and stops at Ctrl-C (KeyboardInterrupt).
    Raises TypeError or ValueError naming a bad argument, ValueError for an
    operator the basis's scheme has no matrix of.
    """
    _basis(basis)
    check.text("operator", operator)
    mu = check.optional_integer("mu", mu, -1024, 1024, "a component from -rank to rank")
    check.choice("values", values, ("exact", "legacy"))
    check.choice("radial_phase", radial_phase, ("origin", "infinity"))
    length = check.real("length", length, 0.0, above=True, meaning="an oscillator length in fm above 0")
    threshold = check.real("threshold", threshold, 0.0, meaning="a finite magnitude of 0 or more")
    threads = _threads(threads)
    if basis.scheme == "j":
        raise ValueError(f'a j-scheme basis has reduced elements: spme.reduced(basis, "{operator}")')
    arrays = _spme.matrix(basis._orbits, operator, mu, values, radial_phase, "edmonds", False, length, threshold,
                          threads)
    return csr(arrays, len(basis))


def reduced(basis_j, operator, convention="edmonds", radial_phase="origin", length=1.0, threshold=0.0, threads=0):
    """The reduced matrix elements <a||O||b> of a spherical tensor operator
    between the orbitals of a j-scheme basis (spme.basis(..., scheme="j")),
    as a scipy.sparse.csr_array (or csr_matrix, as spme.matrix) of shape
    (len(basis_j), len(basis_j)), both triangles, bit for bit what `spme
    compute --scheme j` writes.

    operator     a tensor: "r^2Y_2", "Y_1", "r^KC_L", scalars ("r^2", "N",
                 "H", "J^2", "l.s", ...), "J", "L", "S"; not the Cartesian
                 forms Jx, iJy, J+, ... .
    convention   "edmonds": <j m|T_mu|j' m'> = (-1)^(j-m) (j L j'; -m mu m')
                 <j||T||j'>; "clebsch": the reduced element with a
                 Clebsch-Gordan coefficient, Edmonds' divided by sqrt(2j+1).
    radial_phase, length, threshold, threads as for spme.matrix.
    """
    _basis(basis_j)
    check.text("operator", operator)
    check.choice("convention", convention, ("edmonds", "clebsch"))
    check.choice("radial_phase", radial_phase, ("origin", "infinity"))
    length = check.real("length", length, 0.0, above=True, meaning="an oscillator length in fm above 0")
    threshold = check.real("threshold", threshold, 0.0, meaning="a finite magnitude of 0 or more")
    threads = _threads(threads)
    if basis_j.scheme != "j":
        raise ValueError(f'reduced elements need a j-scheme basis (spme.basis(..., scheme="j")), not the '
                         f'{basis_j.scheme}-scheme')
    arrays = _spme.matrix(basis_j._orbits, operator, None, "exact", radial_phase, convention, True, length,
                          threshold, threads)
    return csr(arrays, len(basis_j))
