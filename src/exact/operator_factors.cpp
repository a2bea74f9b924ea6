/*
 * Computes and caches the factors of one operator's matrix elements for one length: radial factors
 * by the two (n, l), angular factors by the two (l, 2j), and approximated products by the pair of
 * orbitals. exact() multiplies the cached exact radial and angular factors by the length each
 * time. approximation() multiplies their cached approximations once per pair and keeps the result.
 * Returned references point into unordered_map nodes, which stay put as the maps grow.
 */
#include "exact/operator_factors.hpp"

#include "exact/standard_factors.hpp"

namespace spme::exact {

namespace {

std::uint64_t field(int value, int bits) {
  // Keeps only the low `bits` bits of the value, so each field gets a fixed slot in a key; for
  // example, field(5, 9) is 5.
  return static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << bits) - 1);
}

// Puts n in bits 19 to 27, l in bits 10 to 18 and 2j in bits 0 to 9, which is 28 bits in all;
// pair_key puts a above b.
std::uint64_t orbital_key(const Orbital& o) { return field(o.n, 9) << 19 | field(o.l, 9) << 10 | field(o.two_j, 10); }

}  // namespace

std::uint64_t pair_key(const Orbital& a, const Orbital& b) { return orbital_key(a) << 28 | orbital_key(b); }

OperatorFactors::OperatorFactors(const StandardOperator& op, const mpq_class& length) : op_(op), length_(length) {
  // A length of exactly 1 is set to 1.0 directly rather than computed.
  length_approximation_ =
      length_ == 1 ? Approximation{{1.0, 0.0}, 0.0} : approximation_of({Surd::rational(length_), 0});
  if (op_.kind == StandardKind::cartesian) {
    // Index mu + 1 maps mu = -1, 0, 1 to slots 0, 1, 2; for other kinds the slots keep their
    // default value.
    for (int mu = -1; mu <= 1; ++mu) component_factors_[mu + 1] = approximation_of({cartesian_factor(op_.form, mu), 0});
  }
}

const OperatorFactors::Factor& OperatorFactors::radial(int n1, int l1, int n2, int l2) {
  // Every radial factor is symmetric under the exchange of the orbitals.
  if (n1 > n2 || (n1 == n2 && l1 > l2)) return radial(n2, l2, n1, l1);
  const std::uint64_t key = field(n1, 9) << 27 | field(l1, 9) << 18 | field(n2, 9) << 9 | field(l2, 9);
  const auto found = radial_.find(key);
  if (found != radial_.end()) return found->second;
  ExactNumber x = radial_factor(op_, n1, l1, n2, l2);
  const Approximation a = approximation_of(x);
  return radial_.emplace(key, Factor{std::move(x), a}).first->second;
}

const OperatorFactors::Factor& OperatorFactors::angular(int l1, int two_j1, int l2, int two_j2) {
  const std::uint64_t key = field(l1, 9) << 29 | field(two_j1, 10) << 19 | field(l2, 9) << 10 | field(two_j2, 10);
  const auto found = angular_.find(key);
  if (found != angular_.end()) return found->second;
  ExactNumber x = angular_factor(op_, l1, two_j1, l2, two_j2);
  const Approximation a = approximation_of(x);
  return angular_.emplace(key, Factor{std::move(x), a}).first->second;
}

ExactNumber OperatorFactors::exact(const Orbital& a, const Orbital& b) {
  // The angular factor first: it is zero more often, and cheaper.
  const Factor& ang = angular(a.l, a.two_j, b.l, b.two_j);
  // A zero angular factor returns the default number without computing the radial factor at all.
  if (ang.exact.sum.is_zero()) return {};
  const Factor& rad = radial(a.n, a.l, b.n, b.l);
  if (rad.exact.sum.is_zero()) return {};
  ExactNumber x = rad.exact * ang.exact;
  x.sum *= length_;
  return x;
}

const Approximation& OperatorFactors::approximation(const Orbital& a, const Orbital& b) {
  const std::uint64_t key = pair_key(a, b);
  const auto found = reduced_.find(key);
  if (found != reduced_.end()) return found->second;
  Approximation x;
  const Factor& ang = angular(a.l, a.two_j, b.l, b.two_j);
  // With a zero angular factor, x stays at its default and is still stored, so the pair is found
  // next time.
  if (!ang.approximation.is_zero()) {
    x = radial(a.n, a.l, b.n, b.l).approximation * ang.approximation * length_approximation_;
  }
  return reduced_.emplace(key, x).first->second;
}

}  // namespace spme::exact
