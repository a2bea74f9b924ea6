#include "exact/standard_elements.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/parity.hpp"
#include "exact/approximation.hpp"
#include "exact/operator_factors.hpp"
#include "exact/standard_factors.hpp"

namespace spme::exact {

namespace {

// Quantum numbers are remembered in bit fields: n and l below 512, 2j below
// 1024 (the two_j = 2l + 1 of l = 511), 2m in [-1024, 1024).
constexpr int largest_n_or_l = 511;

void require_orbital(const Orbital& o) {
  if (o.n < 0 || o.l < 0 || o.two_j < 1 || (o.two_j != 2 * o.l + 1 && o.two_j != 2 * o.l - 1)) {
    throw std::invalid_argument("not an oscillator orbital: n " + std::to_string(o.n) + ", l " + std::to_string(o.l) +
                                ", 2j " + std::to_string(o.two_j));
  }
  if (o.n > largest_n_or_l || o.l > largest_n_or_l) {
    throw std::out_of_range("n and l above " + std::to_string(largest_n_or_l) + " are not supported");
  }
}

void require_state(const State& s) {
  require_orbital(s.orbital);
  if (std::abs(s.two_m) > s.orbital.two_j || is_odd(s.two_m + s.orbital.two_j)) {
    throw std::invalid_argument("2m " + std::to_string(s.two_m) + " is no projection of 2j " +
                                std::to_string(s.orbital.two_j));
  }
}

std::uint64_t field(int value, int bits, int offset = 0) {
  return static_cast<std::uint64_t>(value + offset) & ((std::uint64_t{1} << bits) - 1);
}

// (-1)^(n + n') when the radial functions are positive at large r.
bool phase_flips(const Orbital& a, const Orbital& b, const ElementForm& form) {
  return form.phase == RadialPhase::infinity && is_odd(a.n + b.n);
}

ExactNumber negated_if(bool negate, ExactNumber x) {
  if (negate) x.sum = -x.sum;
  return x;
}

// The angular projection of the reduced element onto the states: (-1)^(j - m)
// (j lambda j'; -m mu m') of Edmonds' Wigner-Eckart theorem.
bool projection_sign_negative(const State& a) { return is_odd((a.orbital.two_j - a.two_m) / 2); }

}  // namespace

struct StandardElements::Caches {
  std::vector<std::unique_ptr<OperatorFactors>> tables;
  OperatorFactors* last = nullptr;
  std::unordered_map<std::uint64_t, Approximation> three_j;
  RoundingCounts counts;

  OperatorFactors& table(const StandardOperator& op, const mpq_class& length) {
    if (last != nullptr && last->is(op, length)) return *last;
    for (const auto& t : tables) {
      if (t->is(op, length)) return *(last = t.get());
    }
    tables.push_back(std::make_unique<OperatorFactors>(op, length));
    return *(last = tables.back().get());
  }

  // (j lambda j'; -m mu m') with m' = m - mu, approximated; remembered for
  // m > 0, the other half by (j1 j2 j3; -m1 -m2 -m3) = (-1)^(j1 + j2 + j3) (j1 j2 j3; m1 m2 m3).
  Approximation three_j_of(int two_j1, int rank, int two_j2, int two_m1, int mu) {
    if (two_m1 < 0) {
      const Approximation x = three_j_of(two_j1, rank, two_j2, -two_m1, -mu);
      return is_odd((two_j1 + 2 * rank + two_j2) / 2) ? -x : x;
    }
    const std::uint64_t key = field(two_j1, 10) << 32 | field(rank, 5) << 27 | field(two_j2, 10) << 17 |
                              field(two_m1, 11, 1024) << 6 | field(mu, 6, 32);
    const auto found = three_j.find(key);
    if (found != three_j.end()) return found->second;
    const Surd exact = spme::exact::three_j(two_j1, 2 * rank, two_j2, -two_m1, 2 * mu, two_m1 - 2 * mu);
    return three_j.emplace(key, approximation_of({exact, 0})).first->second;
  }

  // The double nearest to x, counted: a rational from its fraction, others
  // from their approximation when it decides, else exactly.
  double round(const ExactNumber& x) {
    if (x.sum.is_zero()) return 0.0;
    const auto& terms = x.sum.terms();
    if (x.root_pi_divisions == 0 && terms.size() == 1 && terms.front().radicand == 1) {
      ++counts.fast;
      return nearest_double(terms.front().coefficient);
    }
    if (const auto decided = nearest_if_certain(approximation_of(x))) {
      ++counts.fast;
      return *decided;
    }
    ++counts.slow;
    return nearest_double(x);
  }
};

StandardElements::StandardElements() : caches_(std::make_unique<Caches>()) { caches_->three_j.reserve(4096); }
StandardElements::~StandardElements() = default;
StandardElements::StandardElements(StandardElements&&) noexcept = default;
StandardElements& StandardElements::operator=(StandardElements&&) noexcept = default;

const RoundingCounts& StandardElements::counts() const { return caches_->counts; }

namespace {

void refuse_cartesian(const StandardOperator& op) {
  if (op.kind == StandardKind::cartesian) {
    throw std::invalid_argument("a Cartesian or ladder form has no reduced element");
  }
}

bool connects(const StandardOperator& op, const Orbital& a, const Orbital& b) {
  return may_connect(op, a.n, a.l, a.two_j, b.n, b.l, b.two_j);
}

// The spherical component an m-scheme element takes, when it takes one: m - m'
// of a vector's Cartesian or ladder form or of a tensor whose mu is m - m'
// (0 for rank 0), within the rank.
std::optional<int> component(const StandardOperator& op, int mu, const State& a, const State& b) {
  const int difference = (a.two_m - b.two_m) / 2;
  const int rank = angular_rank(op);
  if (std::abs(difference) > rank) return std::nullopt;
  if (op.kind != StandardKind::cartesian && difference != (rank == 0 ? 0 : mu)) return std::nullopt;
  return difference;
}

}  // namespace

ExactNumber StandardElements::reduced_exact(const StandardOperator& op, const Orbital& a, const Orbital& b,
                                            const ElementForm& form) {
  refuse_cartesian(op);
  require_orbital(a);
  require_orbital(b);
  if (!connects(op, a, b)) return {};
  ExactNumber x = caches_->table(op, form.length_factor).exact(a, b);
  if (x.sum.is_zero()) return {};
  // Edmonds' reduced element of a scalar is sqrt(2j + 1) times its value;
  // the other convention divides a tensor's by sqrt(2j + 1) of the bra.
  if (is_scalar(op) && form.convention == Convention::edmonds) {
    x.sum = x.sum * Surd::sqrt_of(a.two_j + 1);
  } else if (!is_scalar(op) && form.convention == Convention::clebsch) {
    x.sum = x.sum * Surd::sqrt_of(mpq_class(mpz_class(1), mpz_class(a.two_j + 1)));
  }
  return negated_if(phase_flips(a, b, form), std::move(x));
}

double StandardElements::reduced(const StandardOperator& op, const Orbital& a, const Orbital& b,
                                 const ElementForm& form) {
  refuse_cartesian(op);
  require_orbital(a);
  require_orbital(b);
  if (!connects(op, a, b)) return 0.0;
  OperatorFactors& table = caches_->table(op, form.length_factor);
  const std::uint64_t key = pair_key(a, b) | (form.convention == Convention::clebsch ? std::uint64_t{1} << 56 : 0);
  auto found = table.rounded().find(key);
  if (found == table.rounded().end()) {
    ElementForm origin = form;
    origin.phase = RadialPhase::origin;
    found = table.rounded().emplace(key, caches_->round(reduced_exact(op, a, b, origin))).first;
  }
  if (found->second == 0.0) return 0.0;
  ++caches_->counts.elements;
  return phase_flips(a, b, form) ? -found->second : found->second;
}

ExactNumber StandardElements::m_scheme_exact(const StandardOperator& op, int mu, const State& a, const State& b,
                                             const ElementForm& form) {
  require_state(a);
  require_state(b);
  if (is_scalar(op)) {
    if (a.two_m != b.two_m) return {};
    ElementForm plain = form;
    plain.convention = Convention::clebsch;
    return reduced_exact(op, a.orbital, b.orbital, plain);
  }
  const std::optional<int> q = component(op, mu, a, b);
  if (!q || !connects(op, a.orbital, b.orbital)) return {};
  Surd factor = Surd::rational(1);
  if (op.kind == StandardKind::cartesian) {
    factor = cartesian_factor(op.form, *q);
    if (factor.is_zero()) return {};
  }
  const int two_rank = 2 * angular_rank(op);
  const Surd projection = three_j(a.orbital.two_j, two_rank, b.orbital.two_j, -a.two_m, 2 * *q, b.two_m);
  if (projection.is_zero()) return {};
  ExactNumber x = caches_->table(op, form.length_factor).exact(a.orbital, b.orbital);
  if (x.sum.is_zero()) return {};
  x.sum = x.sum * (projection * factor);
  return negated_if(projection_sign_negative(a) != phase_flips(a.orbital, b.orbital, form), std::move(x));
}

double StandardElements::m_scheme(const StandardOperator& op, int mu, const State& a, const State& b,
                                  const ElementForm& form) {
  require_state(a);
  require_state(b);
  if (is_scalar(op)) {
    if (a.two_m != b.two_m) return 0.0;
    ElementForm plain = form;
    plain.convention = Convention::clebsch;
    return reduced(op, a.orbital, b.orbital, plain);
  }
  const std::optional<int> q = component(op, mu, a, b);
  if (!q || !connects(op, a.orbital, b.orbital)) return 0.0;
  OperatorFactors& table = caches_->table(op, form.length_factor);
  Approximation x = table.approximation(a.orbital, b.orbital);
  if (x.is_zero()) return 0.0;
  const int rank = angular_rank(op);
  const Approximation projection = caches_->three_j_of(a.orbital.two_j, rank, b.orbital.two_j, a.two_m, *q);
  if (projection.is_zero()) return 0.0;
  x = x * projection;
  if (op.kind == StandardKind::cartesian) {
    const Approximation& factor = table.component_factor(*q);
    if (factor.is_zero()) return 0.0;
    x = x * factor;
  }
  ++caches_->counts.elements;
  const bool negate = projection_sign_negative(a) != phase_flips(a.orbital, b.orbital, form);
  if (const auto decided = nearest_if_certain(x)) {
    ++caches_->counts.fast;
    return negate ? -*decided : *decided;
  }
  ++caches_->counts.slow;
  return nearest_double(m_scheme_exact(op, mu, a, b, form));
}

}  // namespace spme::exact
