"""The matrices against what physics says of them, on small bases:
Hermiticity of every component, closed forms of the scalars and of the
angular momentum, the Wigner-Eckart theorem between the m- and j-schemes,
and the conventions (radial phase, length, reduced-element form)."""

import math

import numpy as np
import pytest
from sympy import Rational
from sympy.physics.wigner import wigner_3j

import spme
from conftest import assert_same_matrix

M_BASIS = spme.basis("N<=3")
J_BASIS = spme.basis("N<=3", scheme="j")
STATES = M_BASIS.states
N = 2 * STATES["n"] + STATES["l"]
J = STATES["j2"] / 2
M = STATES["m2"] / 2
L = STATES["l"]

TENSORS = [("r^2Y_2", 2), ("Y_1", 1), ("r^1Y_1", 1), ("r^3Y_3", 3), ("Y_4", 4), ("C_2", 2), ("r^2C_2", 2),
           ("J", 1), ("L", 1), ("S", 1)]
SCALARS = ["r^2", "r^1", "r^4", "p^2", "N", "H", "J^2", "L^2", "S^2", "l.s"]


def dense(name, mu=None, basis=M_BASIS, **options):
    return spme.matrix(basis, name, mu, **options).toarray()


@pytest.mark.parametrize("name, rank", TENSORS)
def test_each_component_is_the_adjoint_of_its_mirror(name, rank):
    """T_mu^dagger = (-1)^mu T_-mu for a Hermitian tensor, exactly: the
    elements are correctly rounded, and rounding keeps signs."""
    for mu in range(-rank, rank + 1):
        expected = (-1) ** mu * spme.matrix(M_BASIS, name, -mu)
        assert_same_matrix(spme.matrix(M_BASIS, name, mu).T, expected, f"{name} mu={mu}")


@pytest.mark.parametrize("name", SCALARS + ["Jx", "Jz", "Lx", "Sz"])
def test_hermitian_operators_are_symmetric(name):
    matrix = spme.matrix(M_BASIS, name)
    assert_same_matrix(matrix, matrix.T, name)


def test_the_ladder_forms_are_adjoint_and_iJy_antisymmetric():
    assert_same_matrix(spme.matrix(M_BASIS, "J+").T, spme.matrix(M_BASIS, "J-"))
    iy = spme.matrix(M_BASIS, "iJy")
    assert_same_matrix(iy.T, -iy)


# (operator, its diagonal as a function of the states) of the operators
# that are diagonal in |n l j m>.
DIAGONAL = [
    ("N", N),
    ("H", N + 1.5),
    ("J^2", J * (J + 1)),
    ("L^2", L * (L + 1)),
    ("S^2", np.full(len(STATES), 0.75)),
    ("l.s", (J * (J + 1) - L * (L + 1) - 0.75) / 2),
    ("Jz", M),
]


@pytest.mark.parametrize("name, diagonal", DIAGONAL, ids=[d[0] for d in DIAGONAL])
def test_diagonal_operators(name, diagonal):
    assert_same_matrix(spme.matrix(M_BASIS, name), np.diag(diagonal.astype(float)), name)


def test_r_squared_between_neighbouring_shells():
    """<n l j m|r^2|n' l j m> = N + 3/2 for n' = n and -sqrt((n+1)(n+l+3/2))
    for n' = n + 1 (radial functions positive near the origin)."""
    r2 = dense("r^2")
    for a in range(len(STATES)):
        for b in range(len(STATES)):
            same = all(STATES[k][a] == STATES[k][b] for k in ("l", "j2", "m2"))
            n, l = STATES["n"][a], STATES["l"][a]
            if same and STATES["n"][b] == n:
                expected = N[a] + 1.5
            elif same and STATES["n"][b] == n + 1:
                expected = -math.sqrt((n + 1) * (n + l + 1.5))
            elif same and STATES["n"][b] == n - 1:
                expected = -math.sqrt(n * (n - 1 + l + 1.5))
            else:
                expected = 0.0
            assert r2[a, b] == expected, (STATES[a], STATES[b])


def test_the_hamiltonian_is_half_the_sum_of_r_squared_and_p_squared():
    """r^2 + p^2 = 2H, exactly: the off-diagonal elements of r^2 and p^2 are
    opposite, each correctly rounded."""
    assert_same_matrix(spme.matrix(M_BASIS, "r^2") + spme.matrix(M_BASIS, "p^2"), 2 * spme.matrix(M_BASIS, "H"))


def test_raising_operator():
    """<j m+1|J+|j m> = sqrt(j(j+1) - m(m+1)), correctly rounded as IEEE
    sqrt rounds."""
    raising = dense("J+")
    for a in range(len(STATES)):
        for b in range(len(STATES)):
            same = all(STATES[k][a] == STATES[k][b] for k in ("n", "l", "j2")) and M[a] == M[b] + 1
            expected = math.sqrt(J[b] * (J[b] + 1) - M[b] * (M[b] + 1)) if same else 0.0
            assert raising[a, b] == expected


def test_spherical_components_of_j():
    """J_0 = Jz, J_+1 = -J+/sqrt(2), J_-1 = J-/sqrt(2), to the last bit but
    one (the division rounds once more)."""
    assert_same_matrix(spme.matrix(M_BASIS, "J", 0), spme.matrix(M_BASIS, "Jz"))
    np.testing.assert_allclose(dense("J", 1), -dense("J+") / math.sqrt(2), rtol=2e-16, atol=0)
    np.testing.assert_allclose(dense("J", -1), dense("J-") / math.sqrt(2), rtol=2e-16, atol=0)


@pytest.mark.parametrize("name, rank", TENSORS)
def test_jz_commutes_into_mu_times_the_component(name, rank):
    jz = dense("Jz")
    for mu in range(-rank, rank + 1):
        t = dense(name, mu)
        np.testing.assert_allclose(jz @ t - t @ jz, mu * t, rtol=0, atol=1e-13 * max(1.0, np.abs(t).max()))


def orbital_index(basis_j):
    states = basis_j.states
    return {(s["n"], s["l"], s["j2"]): k for k, s in enumerate(states)}


@pytest.mark.parametrize("name, rank", TENSORS[:7] + [("J", 1), ("S", 1), ("r^2", 0), ("l.s", 0)])
def test_wigner_eckart_between_the_schemes(name, rank):
    """<j m|T_mu|j' m'> = (-1)^(j-m) (j L j'; -m mu m') <j||T||j'> (Edmonds),
    with the 3j symbols of SymPy; and the Clebsch-Gordan convention's
    reduced element is Edmonds' over sqrt(2j + 1)."""
    reduced = spme.reduced(J_BASIS, name).toarray()
    clebsch = spme.reduced(J_BASIS, name, convention="clebsch").toarray()
    index = orbital_index(J_BASIS)
    j_of = J_BASIS.states["j2"]
    np.testing.assert_allclose(clebsch, reduced / np.sqrt(j_of + 1.0)[:, None], rtol=4e-16, atol=0)
    for mu in range(-rank, rank + 1):
        element = dense(name, mu if rank else None)
        rows, columns = np.nonzero(np.ones_like(element))
        for a, b in zip(rows[::7], columns[::7]):  # a sample of the pairs, zeros included
            sa, sb = STATES[a], STATES[b]
            three_j = wigner_3j(Rational(int(sa["j2"]), 2), rank, Rational(int(sb["j2"]), 2),
                                Rational(-int(sa["m2"]), 2), mu, Rational(int(sb["m2"]), 2))
            sign = (-1) ** ((int(sa["j2"]) - int(sa["m2"])) // 2)
            expected = sign * float(three_j) * reduced[index[sa["n"], sa["l"], sa["j2"]],
                                                      index[sb["n"], sb["l"], sb["j2"]]]
            assert element[a, b] == pytest.approx(expected, rel=1e-14, abs=1e-15), (name, mu, sa, sb)


@pytest.mark.parametrize("name, rank", [("r^2Y_2", 2), ("r^1Y_1", 1), ("r^2", 0), ("p^2", 0)])
def test_radial_phase_at_infinity_multiplies_by_the_parity_of_n(name, rank):
    sign = (-1.0) ** (STATES["n"][:, None] + STATES["n"][None, :])
    for mu in range(-rank, rank + 1):
        origin = dense(name, mu if rank else None)
        infinity = dense(name, mu if rank else None, radial_phase="infinity")
        assert_same_matrix(spme.matrix(M_BASIS, name, mu if rank else None, radial_phase="infinity"),
                           sign * origin, name)
        assert np.array_equal(infinity, sign * origin)


@pytest.mark.parametrize("name, power", [("r^2Y_2", 2), ("r^1Y_1", 1), ("r^3Y_3", 3), ("r^2", 2), ("p^2", -2),
                                         ("J", 0), ("H", 0)])
def test_the_oscillator_length_scales_by_its_power(name, power):
    """Twice the length: 2^power times every element, exactly."""
    mu = 1 if spme._spme.has_components(name) else None
    assert_same_matrix(spme.matrix(M_BASIS, name, mu, length=2.0), 2.0 ** power * spme.matrix(M_BASIS, name, mu))


def test_a_half_basis_holds_the_lower_triangle():
    half = spme.basis("N<=3", scheme="half")
    for name in "Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R".split():
        matrix = spme.matrix(half, name).tocoo()
        assert matrix.nnz > 0, name
        assert (matrix.row >= matrix.col).all(), name


def test_threshold_leaves_out_small_elements_and_keeps_the_rest():
    full = spme.matrix(M_BASIS, "r^2Y_2", 0)
    cut = spme.matrix(M_BASIS, "r^2Y_2", 0, threshold=0.5)
    kept = full.multiply(abs(full) >= 0.5)
    kept.eliminate_zeros()
    assert 0 < cut.nnz < full.nnz
    assert_same_matrix(cut, kept)
