// The standard operators' exact elements against what holds exactly: closed
// forms (J_z = m, J^2 = j(j + 1), <j||J||j>, H = N + 3/2, the signs of r^2 and
// p^2 beside the diagonal, l.s), p^2 = 2H - r^2, the Wigner-Eckart theorem in
// both conventions, the adjoint relations and V^2 from the Cartesian forms;
// the slow path alone against the fast one, the length factor before the
// rounding, large quantum numbers, the refusals and the rounding counts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact/clebsch_gordan.hpp"
#include "exact/standard_elements.hpp"
#include "exact_text.hpp"
#include "mpfr_reference.hpp"
#include "oscillator_bases.hpp"

namespace spme::exact {
namespace {

using test::bits_of;
using test::describe;
using test::orbitals_up_to;
using test::states_of;
using test::states_up_to;
using test::text;

constexpr StandardOperator multipole(int power, int rank, bool racah = false) {
  return {.kind = StandardKind::multipole, .power = power, .rank = rank, .racah = racah};
}
constexpr StandardOperator vector(AngularMomentum v) { return {.kind = StandardKind::vector, .vector = v}; }
constexpr StandardOperator cartesian(AngularMomentum v, CartesianForm f) {
  return {.kind = StandardKind::cartesian, .vector = v, .form = f};
}
constexpr StandardOperator square(AngularMomentum v) { return {.kind = StandardKind::square, .vector = v}; }
constexpr StandardOperator radial_power(int k) { return {.kind = StandardKind::radial, .power = k}; }
constexpr StandardOperator p_squared{.kind = StandardKind::momentum_squared};
constexpr StandardOperator quanta{.kind = StandardKind::quanta};
constexpr StandardOperator hamiltonian{.kind = StandardKind::hamiltonian};
constexpr StandardOperator spin_orbit{.kind = StandardKind::spin_orbit};

const ElementForm origin{};
ElementForm form_of(RadialPhase phase, Convention convention = Convention::edmonds) {
  return {.phase = phase, .convention = convention};
}

int rank_of(const StandardOperator& op) { return op.kind == StandardKind::multipole ? op.rank : 1; }

// j(j + 1) and friends are dyadic rationals: exact doubles.
double j_j1(int two_j) { return two_j * (two_j + 2) / 4.0; }

TEST(StandardClosedForms, DiagonalValuesOnEveryState) {
  struct Case {
    const char* name;
    StandardOperator op;
    std::function<double(const State&)> value;
  };
  const Case cases[] = {
      {"Jz", cartesian(AngularMomentum::j, CartesianForm::z), [](const State& s) { return s.two_m / 2.0; }},
      {"J_0", vector(AngularMomentum::j), [](const State& s) { return s.two_m / 2.0; }},
      {"J^2", square(AngularMomentum::j), [](const State& s) { return j_j1(s.orbital.two_j); }},
      {"L^2", square(AngularMomentum::l), [](const State& s) { return s.orbital.l * (s.orbital.l + 1.0); }},
      {"S^2", square(AngularMomentum::s), [](const State&) { return 0.75; }},
      {"l.s", spin_orbit,
       [](const State& s) { return (j_j1(s.orbital.two_j) - s.orbital.l * (s.orbital.l + 1.0) - 0.75) / 2; }},
      {"N", quanta, [](const State& s) { return 2.0 * s.orbital.n + s.orbital.l; }},
      {"H", hamiltonian, [](const State& s) { return 2.0 * s.orbital.n + s.orbital.l + 1.5; }},
  };
  StandardElements elements;
  for (const Case& c : cases) {
    for (const State& s : states_up_to(6)) {
      EXPECT_EQ(bits_of(elements.m_scheme(c.op, 0, s, s, origin)), bits_of(c.value(s))) << c.name << ' ' << describe(s);
      // None of them changes m, nor (but J_0 and Jz) n.
      if (s.two_m + 2 <= s.orbital.two_j) {
        EXPECT_EQ(bits_of(elements.m_scheme(c.op, 0, s, {s.orbital, s.two_m + 2}, origin)), bits_of(0.0)) << c.name;
      }
      const State up{{s.orbital.n + 1, s.orbital.l, s.orbital.two_j}, s.two_m};
      EXPECT_EQ(bits_of(elements.m_scheme(c.op, 0, s, up, origin)), bits_of(0.0)) << c.name << ' ' << describe(s);
    }
  }
}

// <j||J||j> = sqrt(j(j + 1)(2j + 1)) (Edmonds), sqrt(j(j + 1)) (the other
// convention): the square roots of exact doubles, correctly rounded by IEEE
// arithmetic; J does not change j.
TEST(StandardClosedForms, ReducedAngularMomentum) {
  std::vector<Orbital> orbitals = orbitals_up_to(12);
  orbitals.push_back({0, 200, 401});
  orbitals.push_back({3, 200, 399});
  StandardElements elements;
  const StandardOperator j = vector(AngularMomentum::j);
  for (const Orbital& o : orbitals) {
    const double jj = j_j1(o.two_j);
    EXPECT_EQ(bits_of(elements.reduced(j, o, o, origin)), bits_of(std::sqrt(jj * (o.two_j + 1)))) << describe(o);
    EXPECT_EQ(bits_of(elements.reduced(j, o, o, form_of(RadialPhase::origin, Convention::clebsch))),
              bits_of(std::sqrt(jj)))
        << describe(o);
    if (o.l > 0) {
      const Orbital partner{o.n, o.l, 4 * o.l - o.two_j};
      EXPECT_EQ(bits_of(elements.reduced(j, o, partner, origin)), bits_of(0.0)) << describe(o);
    }
  }
}

// With the radial functions positive at the origin, r^2 and p^2 have the
// diagonal 2n + l + 3/2 and -+sqrt((n + 1)(n + l + 3/2)) between n and n + 1;
// positive at large r flips the latter; nothing further off.
TEST(StandardClosedForms, RadialSignsOnAndBesideTheDiagonal) {
  struct Case {
    const char* name;
    StandardOperator op;
    double beside;  // the sign between n and n + 1 at the origin's phase
  };
  const Case cases[] = {{"r^2", radial_power(2), -1.0}, {"p^2", p_squared, 1.0}};
  const std::vector<std::pair<int, int>> shells = {{0, 0}, {1, 3}, {4, 1}, {7, 6}, {10, 0}, {199, 200}};
  StandardElements elements;
  for (const Case& c : cases) {
    for (const auto& [n, l] : shells) {
      for (int two_j : {2 * l + 1, 2 * l - 1}) {
        if (two_j < 1) continue;
        const Orbital a{n, l, two_j};
        const Orbital b{n + 1, l, two_j};
        const Orbital c2{n + 2, l, two_j};
        for (RadialPhase phase : {RadialPhase::origin, RadialPhase::infinity}) {
          const ElementForm plain = form_of(phase, Convention::clebsch);
          const double flip = phase == RadialPhase::infinity ? -1.0 : 1.0;
          EXPECT_EQ(bits_of(elements.reduced(c.op, a, a, plain)), bits_of(2.0 * n + l + 1.5)) << c.name;
          const double off = c.beside * flip * std::sqrt((n + 1.0) * (n + l + 1.5));
          EXPECT_EQ(bits_of(elements.reduced(c.op, a, b, plain)), bits_of(off)) << c.name << ' ' << describe(a);
          EXPECT_EQ(bits_of(elements.reduced(c.op, b, a, plain)), bits_of(off)) << c.name << ' ' << describe(a);
          EXPECT_EQ(bits_of(elements.reduced(c.op, a, c2, plain)), bits_of(0.0)) << c.name << ' ' << describe(a);
        }
      }
    }
  }
}

// H = (p^2 + r^2)/2: p^2 = 2H - r^2 exactly, r^2 from the Laguerre integral
// and p^2 from its closed form.
TEST(StandardClosedForms, MomentumSquaredIsTwiceHMinusRSquared) {
  StandardElements elements;
  const ElementForm plain = form_of(RadialPhase::origin, Convention::clebsch);
  for (const Orbital& a : orbitals_up_to(12)) {
    for (const Orbital& b : orbitals_up_to(12)) {
      const Surd p2 = elements.reduced_exact(p_squared, a, b, plain).sum;
      const Surd h = elements.reduced_exact(hamiltonian, a, b, plain).sum;
      const Surd r2 = elements.reduced_exact(radial_power(2), a, b, plain).sum;
      EXPECT_EQ(text(p2), text(h * mpq_class(2) - r2)) << describe(a) << " | " << describe(b);
    }
  }
}

// <j m|T_mu|j' m'> = (-1)^(j - m) (j lambda j'; -m mu m') <j||T||j'> (Edmonds)
//                  = <j' m' lambda mu|j m> <j||T||j'>' (the other convention),
// exactly, and each double the rounding of its exact value.
TEST(StandardWignerEckart, MSchemeIsReducedTimesProjection) {
  const StandardOperator operators[] = {multipole(2, 2), multipole(3, 3), vector(AngularMomentum::j),
                                        vector(AngularMomentum::s)};
  StandardElements elements;
  const std::vector<State> states = states_up_to(4);
  int non_zero = 0;
  for (const StandardOperator& op : operators) {
    const int rank = rank_of(op);
    for (RadialPhase phase : {RadialPhase::origin, RadialPhase::infinity}) {
      const ElementForm edmonds = form_of(phase);
      const ElementForm clebsch = form_of(phase, Convention::clebsch);
      for (const State& a : states) {
        for (const State& b : states) {
          const int mu = (a.two_m - b.two_m) / 2;
          if (std::abs(mu) > rank) continue;
          const ExactNumber m_scheme = elements.m_scheme_exact(op, mu, a, b, edmonds);
          const int two_j = a.orbital.two_j;
          const int two_k = b.orbital.two_j;
          Surd projection = three_j(two_j, 2 * rank, two_k, -a.two_m, 2 * mu, b.two_m);
          if ((two_j - a.two_m) / 2 % 2 != 0) projection = -projection;
          const ExactNumber by_edmonds =
              ExactNumber{projection, 0} * elements.reduced_exact(op, a.orbital, b.orbital, edmonds);
          const ExactNumber by_clebsch =
              ExactNumber{clebsch_gordan(two_k, b.two_m, 2 * rank, 2 * mu, two_j, a.two_m), 0} *
              elements.reduced_exact(op, a.orbital, b.orbital, clebsch);
          EXPECT_EQ(text(m_scheme), text(by_edmonds)) << describe(a) << " | " << describe(b);
          EXPECT_EQ(text(m_scheme), text(by_clebsch)) << describe(a) << " | " << describe(b);
          EXPECT_EQ(bits_of(elements.m_scheme(op, mu, a, b, edmonds)), bits_of(nearest_double(m_scheme)));
          non_zero += m_scheme.sum.is_zero() ? 0 : 1;
          // Any other component is zero.
          EXPECT_EQ(bits_of(elements.m_scheme(op, mu + 1, a, b, edmonds)), bits_of(0.0));
        }
      }
    }
  }
  EXPECT_GT(non_zero, 1000);
}

// A Hermitian tensor has <a|T_mu|b> = (-1)^mu <b|T_-mu|a> in this real basis:
// the phases of j, l and the radial functions must agree across each pair,
// here at N up to 6 where the reference lists only samples.
TEST(StandardWignerEckart, AdjointsOfHermitianTensors) {
  const StandardOperator operators[] = {
      multipole(2, 2),           multipole(0, 3), multipole(3, 2, true), multipole(4, 1), vector(AngularMomentum::l),
      vector(AngularMomentum::s)};
  StandardElements elements;
  const std::vector<State> states = states_up_to(6);
  for (const StandardOperator& op : operators) {
    const int rank = rank_of(op);
    for (const State& a : states) {
      for (const State& b : states) {
        const int mu = (a.two_m - b.two_m) / 2;
        if (std::abs(mu) > rank) continue;
        const ExactNumber forward = elements.m_scheme_exact(op, mu, a, b, origin);
        ExactNumber backward = elements.m_scheme_exact(op, -mu, b, a, origin);
        if (mu % 2 != 0) backward.sum = -backward.sum;
        EXPECT_EQ(text(forward), text(backward)) << "rank " << rank << ' ' << describe(a) << " | " << describe(b);
      }
    }
  }
}

// In each (n l) shell, V_x and i V_y are real; V^2 = V_x^2 - (i V_y)^2 + V_z^2
// adds up to the square's value exactly, [V_x, i V_y] = -V_z, V_+- = V_x +- i V_y;
// V_+ and V_- are each other's adjoints, V_x is symmetric and i V_y
// antisymmetric.
TEST(StandardWignerEckart, CartesianFormsOfTheVectors) {
  StandardElements elements;
  for (AngularMomentum v : {AngularMomentum::j, AngularMomentum::l, AngularMomentum::s}) {
    const StandardOperator x = cartesian(v, CartesianForm::x);
    const StandardOperator iy = cartesian(v, CartesianForm::iy);
    const StandardOperator z = cartesian(v, CartesianForm::z);
    const StandardOperator raising = cartesian(v, CartesianForm::raising);
    const StandardOperator lowering = cartesian(v, CartesianForm::lowering);
    for (int n = 0; n <= 1; ++n) {
      for (int l = 0; l <= 4; ++l) {
        std::vector<State> shell;
        for (int two_j : {2 * l + 1, 2 * l - 1}) {
          if (two_j < 1) continue;
          for (const State& s : states_of({n, l, two_j})) shell.push_back(s);
        }
        const auto exact = [&](const StandardOperator& op, const State& a, const State& b) {
          return elements.m_scheme_exact(op, 0, a, b, origin).sum;
        };
        for (const State& a : shell) {
          for (const State& b : shell) {
            Surd sum;
            for (const State& c : shell) {
              sum +=
                  exact(x, a, c) * exact(x, c, b) - exact(iy, a, c) * exact(iy, c, b) + exact(z, a, c) * exact(z, c, b);
            }
            EXPECT_EQ(text(sum), text(exact(square(v), a, b))) << describe(a) << " | " << describe(b);
            // [V_x, i V_y] = i (i V_z) = -V_z.
            Surd commutator;
            for (const State& c : shell) {
              commutator += exact(x, a, c) * exact(iy, c, b) - exact(iy, a, c) * exact(x, c, b);
            }
            EXPECT_EQ(text(commutator), text(-exact(z, a, b))) << describe(a) << " | " << describe(b);
            EXPECT_EQ(text(exact(raising, a, b)), text(exact(x, a, b) + exact(iy, a, b)));
            EXPECT_EQ(text(exact(lowering, a, b)), text(exact(x, a, b) - exact(iy, a, b)));
            EXPECT_EQ(text(exact(raising, a, b)), text(exact(lowering, b, a))) << describe(a) << " | " << describe(b);
            EXPECT_EQ(text(exact(x, a, b)), text(exact(x, b, a)));
            EXPECT_EQ(text(exact(iy, a, b)), text(-exact(iy, b, a)));
          }
        }
      }
    }
  }
}

// Every element of a sample as the program rounds it (the fast path first)
// and as the slow path alone rounds the exact value: the same bits. The
// sample has elements over pi (r^4 Y_1: the spherical harmonic's 1/sqrt(pi)
// and the radial integral's, K + l + l' being odd), over sqrt(pi) (r^3 C_2,
// Y_4), without pi, Cartesian and ladder forms, scalars, both phases.
TEST(StandardRounding, SlowPathAloneAgreesWithTheFastPath) {
  const StandardOperator operators[] = {multipole(2, 2),
                                        multipole(4, 1),
                                        multipole(3, 2, true),
                                        multipole(0, 4),
                                        cartesian(AngularMomentum::s, CartesianForm::iy),
                                        cartesian(AngularMomentum::l, CartesianForm::raising),
                                        cartesian(AngularMomentum::j, CartesianForm::x),
                                        radial_power(3),
                                        p_squared};
  StandardElements elements;
  const std::vector<State> states = states_up_to(5);
  int non_zero = 0;
  for (const StandardOperator& op : operators) {
    for (RadialPhase phase : {RadialPhase::origin, RadialPhase::infinity}) {
      const ElementForm form = form_of(phase);
      for (const State& a : states) {
        for (const State& b : states) {
          const int mu = (a.two_m - b.two_m) / 2;
          const double fast = elements.m_scheme(op, mu, a, b, form);
          const double slow = nearest_double(elements.m_scheme_exact(op, mu, a, b, form));
          EXPECT_EQ(bits_of(fast), bits_of(slow)) << describe(a) << " | " << describe(b);
          non_zero += fast != 0.0 ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GT(non_zero, 10000);
  EXPECT_EQ(elements.counts().elements, static_cast<std::uint64_t>(non_zero));
}

// B^p multiplies the exact value, which is rounded once: 9/4 and 1/3 (no
// power of two) on a quadrupole, p^2 and a reduced element.
TEST(StandardRounding, LengthFactorBeforeTheRounding) {
  StandardElements elements;
  const std::vector<State> states = states_up_to(3);
  for (const mpq_class& length : {mpq_class(9, 4), mpq_class(1, 3)}) {
    for (const StandardOperator& op : {multipole(2, 2), p_squared, vector(AngularMomentum::s)}) {
      ElementForm scaled{};
      scaled.length_factor = length;
      for (const State& a : states) {
        for (const State& b : states) {
          const int mu = (a.two_m - b.two_m) / 2;
          ExactNumber expected = elements.m_scheme_exact(op, mu, a, b, origin);
          expected.sum *= length;
          const ExactNumber x = elements.m_scheme_exact(op, mu, a, b, scaled);
          EXPECT_EQ(text(x), text(expected)) << describe(a) << " | " << describe(b);
          EXPECT_EQ(bits_of(elements.m_scheme(op, mu, a, b, scaled)), bits_of(nearest_double(expected)));
        }
      }
      for (const Orbital& a : orbitals_up_to(3)) {
        for (const Orbital& b : orbitals_up_to(3)) {
          ExactNumber expected = elements.reduced_exact(op, a, b, origin);
          expected.sum *= length;
          EXPECT_EQ(bits_of(elements.reduced(op, a, b, scaled)), bits_of(nearest_double(expected)));
        }
      }
    }
  }
}

// n and l near 200, 2j near 400: the exact values, their roundings and the
// Wigner-Eckart projection still hold.
TEST(StandardRounding, LargeQuantumNumbers) {
  StandardElements elements;
  const Orbital a{200, 198, 397};
  const Orbital b{199, 200, 401};
  const StandardOperator quadrupole = multipole(2, 2);
  for (const int two_m : {-397, -1, 11, 397}) {
    for (int mu = -2; mu <= 2; ++mu) {
      const State sa{a, two_m};
      const State sb{b, two_m - 2 * mu};
      const ExactNumber x = elements.m_scheme_exact(quadrupole, mu, sa, sb, origin);
      EXPECT_FALSE(x.sum.is_zero()) << two_m << ' ' << mu;
      EXPECT_EQ(bits_of(elements.m_scheme(quadrupole, mu, sa, sb, origin)), bits_of(nearest_double(x)));
    }
  }
  // r^4 Y_3 from l = 198 to l = 201: 1/sqrt(pi) of Y_3 and one more of the
  // radial integral, K + l + l' being odd.
  const Orbital c{199, 201, 403};
  const ExactNumber reduced = elements.reduced_exact(multipole(4, 3), a, c, origin);
  EXPECT_EQ(reduced.root_pi_divisions, 2);
  EXPECT_EQ(bits_of(elements.reduced(multipole(4, 3), a, c, origin)), bits_of(nearest_double(reduced)));
}

TEST(StandardRounding, Refusals) {
  StandardElements elements;
  const Orbital s{0, 0, 1};
  const auto refused = [&](const std::function<void()>& call) { EXPECT_THROW(call(), std::invalid_argument); };
  refused([&] { elements.reduced(cartesian(AngularMomentum::j, CartesianForm::x), s, s, origin); });
  refused([&] { elements.reduced_exact(cartesian(AngularMomentum::s, CartesianForm::raising), s, s, origin); });
  refused([&] { elements.reduced(vector(AngularMomentum::j), {0, 1, 5}, s, origin); });  // j = l + 3/2
  refused([&] { elements.reduced(vector(AngularMomentum::j), {0, 0, -1}, s, origin); });
  refused([&] { elements.m_scheme(vector(AngularMomentum::j), 0, {s, 3}, {s, 1}, origin); });  // |m| > j
  refused([&] { elements.m_scheme(vector(AngularMomentum::j), 0, {s, 0}, {s, 1}, origin); });  // m of the other kind
  refused([&] { elements.reduced(multipole(2, max_multipole_rank + 1), s, s, origin); });
  refused([&] { elements.m_scheme(radial_power(max_radial_power + 1), 0, {s, 1}, {s, 1}, origin); });
  EXPECT_THROW(elements.reduced(vector(AngularMomentum::j), {600, 0, 1}, s, origin), std::out_of_range);
}

// Non-zero elements are counted at every return; a rounding is counted
// once for a remembered element (a scalar's, a reduced element) and at
// every return for an m-scheme element of a tensor.
TEST(StandardRounding, CountsOfElementsAndDecisions) {
  StandardElements elements;
  const State a{{1, 2, 5}, 1};
  const State b{{0, 2, 3}, -1};
  for (int k = 0; k < 2; ++k) {
    elements.m_scheme(square(AngularMomentum::j), 0, a, a, origin);
    elements.m_scheme(multipole(2, 2), 1, a, b, origin);
    elements.m_scheme(multipole(2, 2), 0, a, b, origin);  // mu is not m - m': zero
    elements.reduced(hamiltonian, a.orbital, a.orbital, origin);
  }
  EXPECT_EQ(elements.counts().elements, 6u);
  EXPECT_EQ(elements.counts().fast + elements.counts().slow, 4u);
}

}  // namespace
}  // namespace spme::exact
