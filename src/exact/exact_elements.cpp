#include "exact/exact_elements.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "core/parity.hpp"
#include "exact/clebsch_gordan.hpp"
#include "exact/radial.hpp"
#include "exact/radial_square.hpp"
#include "exact/ratio_root.hpp"
#include "exact/shared_places.hpp"
#include "support/remembered.hpp"

namespace spme::exact {

namespace {

Orbit orbit_of(const PreparedOrbit& p) { return {p.n_from_zero + 1, p.l, p.jh, p.mh}; }

// a / b in lowest terms (gmpxx leaves a fraction built from two numbers as
// it is, and its arithmetic needs lowest terms).
mpq_class ratio(long a, long b) {
  mpq_class q(a, b);
  q.canonicalize();
  return q;
}

// (-1)^k as an exact rational.
mpq_class sign_of(long long k) { return k % 2 == 0 ? 1 : -1; }

// Quantum numbers of physical orbits in 12 or 16 bits.
std::uint64_t bits12(int x) { return static_cast<std::uint64_t>(x + 2048) & 0xfff; }
std::uint64_t bits16(int x) { return static_cast<std::uint64_t>(x) & 0xffff; }

// A factor of a double-double product is within 2^-100 of its exact value,
// the product within 2^-102 of the product of the factors: together less
// than 2^-98.
constexpr double product_error = 0x1p-98;

// The place of an operator among the five values of its block.
constexpr int slot_of(BatchOperator op) {
  switch (op) {
    case BatchOperator::y0:
      return 0;
    case BatchOperator::y1:
      return 1;
    case BatchOperator::y2:
      return 2;
    case BatchOperator::y3:
      return 3;
    case BatchOperator::y4:
      return 4;
    case BatchOperator::jx:
      return 0;
    case BatchOperator::jy:
      return 1;
    case BatchOperator::sx:
      return 2;
    case BatchOperator::sy:
      return 3;
    case BatchOperator::sz:
      return 4;
    case BatchOperator::r:
      return 0;
  }
  return 0;
}

}  // namespace

std::string describe(const RoundingCounts& counts) {
  std::string text = std::to_string(counts.elements);
  text.append(" exact elements, ").append(std::to_string(counts.fast + counts.slow));
  text.append(" roundings decided, ").append(std::to_string(counts.slow)).append(" by the slow path");
  return text;
}

// The radial integrals worked out by any of the objects that share them,
// by the keys of the objects' own tables. (Angular parts and shell
// elements are shared through the places of prepare.) The table is cut in
// stripes by key, each with its own lock, so that two threads seldom want
// one lock at the same moment: a thread that finds its lock taken sleeps,
// and waking it costs far more than the lookup it waited for.
class ExactElements::SharedFactors {
 public:
  struct alignas(64) Stripe {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Radial> radials;
  };
  Stripe& stripe(std::uint64_t key) { return stripes_[(key * 0x9E3779B97F4A7C15u) >> (64 - stripe_bits)]; }

 private:
  static constexpr int stripe_bits = 6;
  std::array<Stripe, std::size_t{1} << stripe_bits> stripes_;
};

std::shared_ptr<ExactElements::SharedFactors> ExactElements::shared_factors() {
  return std::make_shared<SharedFactors>();
}

ExactElements::ExactElements(RoundingPaths paths, std::shared_ptr<SharedFactors> shared)
    : shared_(std::move(shared)), fast_path_(paths == RoundingPaths::fast_then_slow) {
  // Room for the factors of a basis of some 5,000 orbits without rehashing.
  coefficients_.reserve(8192);
  reduced_.reserve(256);
  if (shared_)
    radials_seen_.reserve(1024);
  else
    radials_.reserve(1024);
}

std::size_t ExactElements::CoefficientHash::operator()(const CoefficientKey& k) const {
  std::uint64_t hash = 0;
  for (int x : k.two) hash = mix_hash(hash, static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)));
  return static_cast<std::size_t>(hash);
}

const Surd& ExactElements::coefficient(int two_j1, int two_m1, int two_j2, int two_m2, int two_j, int two_m) {
  const CoefficientKey key{{two_j1, two_m1, two_j2, two_m2, two_j, two_m}};
  auto found = coefficients_.find(key);
  if (found != coefficients_.end()) return found->second;

  // <j1 m1 j2 m2 | j m> = (-1)^(j1 + j2 - j) <j2 m2 j1 m1 | j m>
  //                     = (-1)^(j1 + j2 - j) <j1 -m1 j2 -m2 | j -m>:
  // the coefficient is worked out once for j1 >= j2 and m > 0 (or m = 0
  // and m1 >= 0), and the others take its value with the sign.
  CoefficientKey canonical = key;
  int operations = 0;
  auto& c = canonical.two;
  if (c[0] < c[2]) {
    std::swap(c[0], c[2]);
    std::swap(c[1], c[3]);
    ++operations;
  }
  if (c[5] < 0 || (c[5] == 0 && c[1] < 0)) {
    c[1] = -c[1];
    c[3] = -c[3];
    c[5] = -c[5];
    ++operations;
  }
  const int triangle = two_j1 + two_j2 - two_j;
  if (canonical == key || triangle % 2 != 0) {
    return coefficients_.emplace(key, clebsch_gordan(two_j1, two_m1, two_j2, two_m2, two_j, two_m)).first->second;
  }
  const Surd& value = coefficient(c[0], c[1], c[2], c[3], c[4], c[5]);  // stays valid: a node
  const bool negate = (operations % 2 != 0) && ((triangle / 2) % 2 != 0);
  return coefficients_.emplace(key, negate ? -value : value).first->second;
}

double ExactElements::round(const ExactNumber& x) {
  if (x.sum.is_zero()) return 0.0;
  // A rational value is rounded exactly from its fraction at once.
  const auto& terms = x.sum.terms();
  if (fast_path_ && x.root_pi_divisions == 0 && terms.size() == 1 && terms.front().radicand == 1) {
    ++counts_.fast;
    return nearest_double(terms.front().coefficient);
  }
  if (fast_path_) {
    if (auto decided = nearest_if_certain(approximate(x), approximation_error)) {
      ++counts_.fast;
      return *decided;
    }
  }
  ++counts_.slow;
  return nearest_double(x);
}

ExactNumber ExactElements::exact_radial(const Orbit& row, const Orbit& column) {
  return {radial_r2(row.n - 1, row.l, column.n - 1, column.l), 0};
}

const ExactElements::Radial& ExactElements::radial(const Orbit& row, const Orbit& column) {
  const int n1 = row.n - 1;
  const int n2 = column.n - 1;
  const std::uint64_t key = bits16(n1) << 48 | bits16(row.l) << 32 | bits16(n2) << 16 | bits16(column.l);
  if (const Radial* known = radials_recent_.find(key)) return *known;
  const Radial* at = nullptr;
  if (!shared_) {
    const auto found = radials_.find(key);
    at = found != radials_.end() ? &found->second : &radials_.emplace(key, make_radial(row, column)).first->second;
  } else if (const auto seen = radials_seen_.find(key); seen != radials_seen_.end()) {
    at = seen->second;
  } else {
    // Shared: the object remembers where in the shared table each integral
    // it has used lies (entries of an unordered map stay where they are,
    // and none is changed or removed once there).
    SharedFactors::Stripe& stripe = shared_->stripe(key);
    {
      const std::lock_guard lock(stripe.mutex);
      const auto there = stripe.radials.find(key);
      if (there != stripe.radials.end()) at = &there->second;
    }
    if (!at) {
      // Worked out outside the lock; should another object have done the
      // same meanwhile, both have the same value and the first one stays.
      Radial value = make_radial(row, column);
      const std::lock_guard lock(stripe.mutex);
      at = &stripe.radials.emplace(key, value).first->second;
    }
    radials_seen_.emplace(key, at);
  }
  radials_recent_.put(key, at);
  return *at;
}

ExactElements::Radial ExactElements::make_radial(const Orbit& row, const Orbit& column) {
  const int n1 = row.n - 1;
  const int n2 = column.n - 1;
  Radial r;
  // The integral as sign sqrt(n / d) in machine integers: its root and
  // its quotient by sqrt(pi) (within 2^-103 + 2^-108 + 2^-102, below
  // 2^-100) in double-double.
  const std::optional<SquaredCoupling> square = radial_r2_square(n1, row.l, n2, column.l);
  if (square && square->numerator <= ratio_root_limit && square->denominator <= ratio_root_limit) {
    if (square->sign == 0) return r;
    r.zero = false;
    const DoubleDouble root = root_of_ratio(square->numerator, square->denominator);
    r.over_root_pi = multiply(root, inverse_root_pi);
    if (const std::optional<double> decided = fast_path_ ? nearest_if_certain(root, ratio_root_error) : std::nullopt) {
      ++counts_.fast;
      r.rounded = square->sign < 0 ? -*decided : *decided;
    } else {
      r.rounded = round(exact_radial(row, column));
    }
    return r;
  }
  const ExactNumber value = exact_radial(row, column);
  if (!value.sum.is_zero()) {
    r.zero = false;
    r.over_root_pi = approximate({value.sum, 1});
    r.rounded = round(value);
  }
  return r;
}

const Surd& ExactElements::reduced(int jh_row, int jh_column) {
  const std::uint64_t key = bits12(jh_row) << 12 | bits12(jh_column);
  auto found = reduced_.find(key);
  if (found != reduced_.end()) return found->second;
  // The coupling of the two j to rank 2 with projections +1/2 and -1/2,
  // and sqrt(jh jh' / (20 pi)) without its 1/sqrt(pi).
  Surd r = coefficient(2 * jh_row - 1, 1, 2 * jh_column - 1, -1, 4, 0) *
           Surd::sqrt_of(ratio(static_cast<long>(jh_row) * jh_column, 20));
  return reduced_.emplace(key, std::move(r)).first->second;
}

ExactElements::AngularValues ExactElements::angular_values(const Orbit& row, const Orbit& column) {
  AngularValues a;
  const Surd& reduced_part = reduced(row.jh, column.jh);
  if (reduced_part.is_zero()) return a;
  const int two_j_row = 2 * row.jh - 1;
  const int two_j_column = 2 * column.jh - 1;
  const int two_m_row = 2 * row.mh - 1;
  const int two_m_column = 2 * column.mh - 1;
  const mpq_class column_sign = -sign_of(column.mh);  // s(column)
  for (int mu = 0; mu <= 2; ++mu) {
    const int two_mu = 2 * mu;
    // <j m1 j' m2 | 2 mu>, zero unless m1 + m2 = mu: at most one of each
    // pair of couplings below is asked for.
    static const Surd none;
    const auto coupling = [&](int two_m1, int two_m2) -> const Surd& {
      return two_m1 + two_m2 == two_mu ? coefficient(two_j_row, two_m1, two_j_column, two_m2, 4, two_mu) : none;
    };
    const Surd& ca = coupling(two_m_row, -two_m_column);
    const Surd b = coupling(-two_m_row, two_m_column) * (-sign_of(static_cast<long long>(row.jh) + column.jh));
    const Surd c = coupling(-two_m_row, -two_m_column) * (-sign_of(row.jh));
    const Surd d = coupling(two_m_row, two_m_column) * sign_of(column.jh);
    const Surd first = ((ca + b) + c) + d;
    if (!first.is_zero()) a.value[mu] = {reduced_part * (first * column_sign), 0};
    if (mu > 0) {
      const Surd second = ((b - ca) - c) + d;
      if (!second.is_zero()) a.value[2 + mu] = {reduced_part * second, 0};
    }
  }
  return a;
}

ExactElements::Angular ExactElements::make_angular(const Orbit& row, const Orbit& column) {
  if (auto fast = fast_angular(row, column)) return *fast;
  const AngularValues values = angular_values(row, column);
  Angular a;
  for (int k = 0; k < 5; ++k) {
    a.zero[k] = values.value[k].sum.is_zero();
    if (!a.zero[k]) a.approximation[k] = approximate(values.value[k]);
  }
  return a;
}

const ExactElements::Angular& ExactElements::angular(const Orbit& row, const Orbit& column) {
  const auto key_of = [](const Orbit& a, const Orbit& b) {
    return bits12(a.jh) << 36 | bits12(a.mh) << 24 | bits12(b.jh) << 12 | bits12(b.mh);
  };
  const std::uint64_t key = key_of(row, column);
  if (prepared_ && !prepared_->angular.empty()) {
    if (const int place = prepared_->angular_place(row, column); place >= 0) {
      return Prepared::find_or_fill(prepared_->angular, prepared_->angular_fill, static_cast<std::size_t>(place),
                                    angulars_, key, [&] {
                                      // The exchanged pair's part, when known (see below, and
                                      // each element flips as there).
                                      const int other = prepared_->angular_place(column, row);
                                      if (other >= 0 && prepared_->angular_fill[static_cast<std::size_t>(other)].load(
                                                            std::memory_order_acquire) == Prepared::known) {
                                        Angular a = prepared_->angular[static_cast<std::size_t>(other)];
                                        for (int k : {1, 3, 4})
                                          a.approximation[k] = {-a.approximation[k].hi, -a.approximation[k].lo};
                                        return a;
                                      }
                                      return make_angular(row, column);
                                    });
    }
  }
  // Without places (an object used on its own), the object's own table.
  if (const auto found = angulars_.find(key); found != angulars_.end()) return found->second;
  // Row and column exchanged, each element of the pair is that of the
  // exchanged pair times +1 (Y0, Y2) or -1 (Y1, Y3, Y4): the radial factor
  // is symmetric, and the angular parts carry the rest (with the column sign
  // of the first combination; the second's (-1)^l is the same for both
  // orbits wherever the radial factor is not zero). So the part of the
  // exchanged pair, when known, gives this one.
  if (const auto exchanged = angulars_.find(key_of(column, row)); exchanged != angulars_.end()) {
    Angular a = exchanged->second;
    for (int k : {1, 3, 4}) a.approximation[k] = {-a.approximation[k].hi, -a.approximation[k].lo};
    return angulars_.emplace(key, a).first->second;
  }
  return angulars_.emplace(key, make_angular(row, column)).first->second;
}

const ExactElements::Shell& ExactElements::shell(const Orbit& row, const Orbit& column) {
  // Projections more than one apart: every element of the pair is zero.
  static const Shell zeros;
  if (std::abs(row.mh - column.mh) > 1) return zeros;
  const std::uint64_t key =
      bits12(row.l) << 48 | bits12(row.jh) << 36 | bits12(row.mh) << 24 | bits12(column.jh) << 12 | bits12(column.mh);
  if (prepared_ && !prepared_->shells.empty()) {
    if (const int place = prepared_->shell_place(row, column); place >= 0)
      return Prepared::find_or_fill(prepared_->shells, prepared_->shell_fill, static_cast<std::size_t>(place), shells_,
                                    key, [&] { return rounded_shell(row, column); });
  }
  if (const auto found = shells_.find(key); found != shells_.end()) return found->second;
  return shells_.emplace(key, rounded_shell(row, column)).first->second;
}

ExactElements::ShellValues ExactElements::shell_values(const Orbit& row, const Orbit& column) {
  const int l = row.l;
  ShellValues s;
  Surd& jx = s.value[0].sum;
  Surd& jy = s.value[1].sum;
  // Jx and Jy within one j: the raising step from the column's m to the
  // row's, and the m = 1/2 diagonal; ejx = sqrt((j + m)(j - m + 1)) / 2 with
  // j + m = jh + mh - 1 and j - m + 1 = jh - mh + 1.
  if (row.jh == column.jh) {
    if (column.mh == row.mh + 1) {
      const long long a = static_cast<long long>(column.jh) + column.mh - 1;
      const long long b = static_cast<long long>(column.jh) - column.mh + 1;
      jx = Surd::sqrt_of(mpq_class(static_cast<long>(a * b))) * mpq_class(1, 2);
      jy = -(jx * sign_of(static_cast<long long>(l) - column.mh));
    } else if (row.mh == column.mh && row.mh == 1) {
      jx = Surd::rational(-sign_of(row.jh) * ratio(row.jh, 2));
      jy = -(jx * sign_of(static_cast<long long>(l) - row.mh));
    }
  }

  // Spin sums: the spin 1/2 coupled first, the orbit l second; doubled
  // arguments.
  const int two_l = 2 * l;
  const int two_j_row = 2 * row.jh - 1;
  const int two_j_column = 2 * column.jh - 1;
  const int two_m_row = 2 * row.mh - 1;
  const int two_m_column = 2 * column.mh - 1;
  Surd s1;
  Surd s2;
  Surd s3;
  if (row.mh == column.mh - 1) {
    s1 = coefficient(1, 1, two_l, two_m_column - 1, two_j_column, two_m_column) *
         coefficient(1, -1, two_l, two_m_column - 1, two_j_row, two_m_column - 2);
  }
  if (row.mh == column.mh + 1) {
    s2 = coefficient(1, -1, two_l, two_m_column + 1, two_j_column, two_m_column) *
         coefficient(1, 1, two_l, two_m_column + 1, two_j_row, two_m_column + 2);
  }
  if (row.mh == 1 && column.mh == 1) {
    s3 = coefficient(1, -1, two_l, 0, two_j_column, -1) * coefficient(1, 1, two_l, 0, two_j_row, 1);
  }
  const mpq_class half(1, 2);
  s.value[2].sum = ((s1 + s2) - s3 * sign_of(column.jh)) * half;
  s.value[3].sum = (s3 * sign_of(static_cast<long long>(l) + column.jh - column.mh) +
                    (s1 - s2) * sign_of(static_cast<long long>(l) - row.mh)) *
                   half;
  if (row.mh == column.mh) {
    const Surd t = coefficient(1, 1, two_l, two_m_row - 1, two_j_row, two_m_row) *
                       coefficient(1, 1, two_l, two_m_row - 1, two_j_column, two_m_row) -
                   coefficient(1, -1, two_l, two_m_row + 1, two_j_row, two_m_row) *
                       coefficient(1, -1, two_l, two_m_row + 1, two_j_column, two_m_row);
    s.value[4].sum = t * (sign_of(static_cast<long long>(l) - column.mh) * half);
  }
  return s;
}

ExactNumber ExactElements::quadrupole_value(const Orbit& row, const Orbit& column, const AngularValues& a, int k) {
  // The geometric factor's 1/sqrt(pi), left out of both factors.
  return {exact_radial(row, column).sum * a.value[k].sum, 1};
}

double ExactElements::round_product(const Radial& r, const Angular& a, const Orbit& row, const Orbit& column, int k) {
  if (fast_path_) {
    if (auto decided = nearest_if_certain(multiply(r.over_root_pi, a.approximation[k]), product_error)) {
      ++counts_.fast;
      return *decided;
    }
  }
  ++counts_.slow;
  return nearest_double(quadrupole_value(row, column, angular_values(row, column), k));
}

QuadrupoleElements ExactElements::quadrupole(const Orbit& row, const Orbit& column, bool radial_phase) {
  require_physical(row);
  require_physical(column);
  const Radial& r = radial(row, column);
  if (r.zero) return {};
  // No coupling of the two projections to a component mu = 0, 1, 2, or of
  // the two j to rank 2: every element is zero.
  const int m_difference = std::abs(row.mh - column.mh);
  const int m_sum = std::abs(row.mh + column.mh - 1);
  if ((m_difference > 2 && m_sum > 2) || std::abs(row.jh - column.jh) > 2) return {};
  const Angular& a = angular(row, column);
  const double phase = radial_phase ? parity_sign(static_cast<long long>(row.n) + column.n) : 1.0;
  const double second_sign = parity_sign(column.l) * phase;
  double values[5];
  for (int k = 0; k < 5; ++k) {
    if (a.zero[k]) {
      values[k] = 0.0;
      continue;
    }
    // Rounding to nearest commutes with the exact signs.
    values[k] = round_product(r, a, row, column, k) * (k < 3 ? phase : second_sign);
    ++counts_.elements;
  }
  return {.y0 = values[0], .y1 = values[1], .y2 = values[2], .y3 = values[3], .y4 = values[4]};
}

AngularSpinElements ExactElements::angular_spin(const Orbit& row, const Orbit& column, bool sx_only) {
  require_physical(row);
  require_physical(column);
  if (row.n != column.n || row.l != column.l) return {};
  AngularSpinElements e = shell(row, column).rounded;
  if (sx_only) e.sy = e.sz = 0.0;
  for (double v : {e.jx, e.jy, e.sx, e.sy, e.sz}) counts_.elements += v != 0.0;
  return e;
}

double ExactElements::r_squared(const Orbit& row, const Orbit& column, bool radial_phase) {
  require_physical(row);
  require_physical(column);
  const Radial& r = radial(row, column);
  if (r.zero) return 0.0;
  ++counts_.elements;
  return radial_phase ? r.rounded * parity_sign(static_cast<long long>(row.n) + column.n) : r.rounded;
}

QuadrupoleElements ExactElements::quadrupole(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase) {
  return quadrupole(orbit_of(row), orbit_of(column), radial_phase);
}

AngularSpinElements ExactElements::angular_spin(const PreparedOrbit& row, const PreparedOrbit& column, bool sx_only) {
  return angular_spin(orbit_of(row), orbit_of(column), sx_only);
}

double ExactElements::r_squared(const PreparedOrbit& row, const PreparedOrbit& column, bool radial_phase) {
  return r_squared(orbit_of(row), orbit_of(column), radial_phase);
}

ExactNumber ExactElements::exact(BatchOperator op, const Orbit& row, const Orbit& column, bool radial_phase) {
  require_physical(row);
  require_physical(column);
  const mpq_class phase = radial_phase ? sign_of(static_cast<long long>(row.n) + column.n) : 1;
  switch (op) {
    case BatchOperator::y0:
    case BatchOperator::y1:
    case BatchOperator::y2:
    case BatchOperator::y3:
    case BatchOperator::y4: {
      const int k = slot_of(op);
      ExactNumber x = quadrupole_value(row, column, angular_values(row, column), k);
      x.sum *= k < 3 ? phase : phase * sign_of(column.l);
      return x;
    }
    case BatchOperator::r: {
      ExactNumber x = exact_radial(row, column);
      x.sum *= phase;
      return x;
    }
    default:
      if (row.n != column.n || row.l != column.l) return {};
      if (std::abs(row.mh - column.mh) > 1) return {};
      return shell_values(row, column).value[slot_of(op)];
  }
}

}  // namespace spme::exact
