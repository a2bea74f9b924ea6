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

// Quantum numbers are remembered in bit fields: n and l up to 511, 2j up to
// 1023 (the 2l + 1 of l = 511), 2m in [-1024, 1024).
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

// The power and the rank within the bounds spme accepts (and its keys hold).
void require_operator(const StandardOperator& op) {
  if (op.power < 0 || op.power > max_radial_power || op.rank < 0 || op.rank > max_multipole_rank) {
    throw std::invalid_argument("a radial power or a multipole rank outside 0.." + std::to_string(max_radial_power));
  }
}

void refuse_cartesian(const StandardOperator& op) {
  if (op.kind == StandardKind::cartesian) {
    throw std::invalid_argument("a Cartesian or ladder form has no reduced element");
  }
}

std::uint64_t field(int value, int bits, int offset = 0) {
  return static_cast<std::uint64_t>(value + offset) & ((std::uint64_t{1} << bits) - 1);
}

bool connects(const StandardOperator& op, const Orbital& a, const Orbital& b) {
  return may_connect(op, a.n, a.l, a.two_j, b.n, b.l, b.two_j);
}

// (-1)^(n + n') when the radial functions are positive at large r.
bool phase_flips(const Orbital& a, const Orbital& b, RadialPhase phase) {
  return phase == RadialPhase::infinity && is_odd(a.n + b.n);
}

// (-1)^(j - m) of Edmonds' Wigner-Eckart theorem, m of the bra.
bool projection_flips(const State& a) { return is_odd((a.orbital.two_j - a.two_m) / 2); }

ExactNumber negated_if(bool negate, ExactNumber x) {
  if (negate) x.sum = -x.sum;
  return x;
}

// An exact zero stays +0.0.
double negated_if(bool negate, double x) { return negate && x != 0.0 ? -x : x; }

// The spherical component an m-scheme element takes, when it takes one:
// m - m', which must be the asked mu of a tensor (0 of rank 0) and lie
// within the rank; a Cartesian or ladder form takes whichever it is.
std::optional<int> component(const StandardOperator& op, int mu, const State& a, const State& b) {
  const int difference = (a.two_m - b.two_m) / 2;
  const int rank = spherical_rank(op);
  if (std::abs(difference) > rank) return std::nullopt;
  if (op.kind != StandardKind::cartesian && difference != (rank == 0 ? 0 : mu)) return std::nullopt;
  return difference;
}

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

  // <a||O||b> in `convention`, radial functions positive at the origin.
  ExactNumber reduced_exact(const StandardOperator& op, const Orbital& a, const Orbital& b, const mpq_class& length,
                            Convention convention) {
    if (!connects(op, a, b)) return {};
    ExactNumber x = table(op, length).exact(a, b);
    if (x.sum.is_zero()) return {};
    // Edmonds' reduced element of a scalar is sqrt(2j + 1) times its value;
    // the other convention divides a tensor's by sqrt(2j + 1) of the bra.
    if (is_plain_scalar(op) && convention == Convention::edmonds) {
      x.sum = x.sum * Surd::sqrt_of(a.two_j + 1);
    } else if (!is_plain_scalar(op) && convention == Convention::clebsch) {
      x.sum = x.sum * Surd::sqrt_of(mpq_class(mpz_class(1), mpz_class(a.two_j + 1)));
    }
    return x;
  }

  // The same rounded, remembered and its rounding counted once.
  double reduced(const StandardOperator& op, const Orbital& a, const Orbital& b, const mpq_class& length,
                 Convention convention) {
    if (!connects(op, a, b)) return 0.0;
    auto& rounded = table(op, length).rounded();
    const std::uint64_t key = pair_key(a, b) | (convention == Convention::clebsch ? std::uint64_t{1} << 56 : 0);
    auto found = rounded.find(key);
    if (found == rounded.end()) found = rounded.emplace(key, round(reduced_exact(op, a, b, length, convention))).first;
    if (found->second != 0.0) ++counts.elements;
    return found->second;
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

ExactNumber StandardElements::reduced_exact(const StandardOperator& op, const Orbital& a, const Orbital& b,
                                            const ElementForm& form) {
  require_operator(op);
  refuse_cartesian(op);
  require_orbital(a);
  require_orbital(b);
  return negated_if(phase_flips(a, b, form.phase),
                    caches_->reduced_exact(op, a, b, form.length_factor, form.convention));
}

double StandardElements::reduced(const StandardOperator& op, const Orbital& a, const Orbital& b,
                                 const ElementForm& form) {
  require_operator(op);
  refuse_cartesian(op);
  require_orbital(a);
  require_orbital(b);
  // Rounding to nearest commutes with the exact sign of the phase.
  return negated_if(phase_flips(a, b, form.phase), caches_->reduced(op, a, b, form.length_factor, form.convention));
}

ExactNumber StandardElements::m_scheme_exact(const StandardOperator& op, int mu, const State& a, const State& b,
                                             const ElementForm& form) {
  require_operator(op);
  require_state(a);
  require_state(b);
  const bool flip = phase_flips(a.orbital, b.orbital, form.phase);
  if (is_plain_scalar(op)) {
    if (a.two_m != b.two_m) return {};
    return negated_if(flip, caches_->reduced_exact(op, a.orbital, b.orbital, form.length_factor, Convention::clebsch));
  }
  const std::optional<int> q = component(op, mu, a, b);
  if (!q) return {};
  const Surd factor = op.kind == StandardKind::cartesian ? cartesian_factor(op.form, *q) : Surd::rational(1);
  const int two_rank = 2 * spherical_rank(op);
  const Surd projection = three_j(a.orbital.two_j, two_rank, b.orbital.two_j, -a.two_m, 2 * *q, b.two_m);
  if (factor.is_zero() || projection.is_zero()) return {};
  ExactNumber x = caches_->reduced_exact(op, a.orbital, b.orbital, form.length_factor, Convention::edmonds);
  if (x.sum.is_zero()) return {};
  x.sum = x.sum * (projection * factor);
  return negated_if(projection_flips(a) != flip, std::move(x));
}

double StandardElements::m_scheme(const StandardOperator& op, int mu, const State& a, const State& b,
                                  const ElementForm& form) {
  require_operator(op);
  require_state(a);
  require_state(b);
  const bool flip = phase_flips(a.orbital, b.orbital, form.phase);
  if (is_plain_scalar(op)) {
    if (a.two_m != b.two_m) return 0.0;
    return negated_if(flip, caches_->reduced(op, a.orbital, b.orbital, form.length_factor, Convention::clebsch));
  }
  // One term: the reduced element (with the length) times the 3j symbol
  // (times the component's factor of a Cartesian or ladder form), each
  // remembered as an approximation; decided from their product, or exactly.
  const std::optional<int> q = component(op, mu, a, b);
  if (!q || !connects(op, a.orbital, b.orbital)) return 0.0;
  OperatorFactors& table = caches_->table(op, form.length_factor);
  Approximation x = table.approximation(a.orbital, b.orbital);
  if (x.is_zero()) return 0.0;
  const Approximation projection =
      caches_->three_j_of(a.orbital.two_j, spherical_rank(op), b.orbital.two_j, a.two_m, *q);
  if (projection.is_zero()) return 0.0;
  x = x * projection;
  if (op.kind == StandardKind::cartesian) {
    const Approximation& factor = table.component_factor(*q);
    if (factor.is_zero()) return 0.0;
    x = x * factor;
  }
  ++caches_->counts.elements;
  if (const auto decided = nearest_if_certain(x)) {
    ++caches_->counts.fast;
    return negated_if(projection_flips(a) != flip, *decided);
  }
  ++caches_->counts.slow;
  return nearest_double(m_scheme_exact(op, mu, a, b, form));
}

}  // namespace spme::exact
