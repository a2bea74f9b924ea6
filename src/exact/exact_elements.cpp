#include "exact/exact_elements.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <numeric>
#include <tuple>

#include "core/parity.hpp"
#include "exact/clebsch_gordan.hpp"
#include "exact/radial.hpp"
#include "exact/radial_square.hpp"
#include "exact/ratio_root.hpp"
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

// The double nearest to s1 sqrt(n1 / d1) - s2 sqrt(n2 / d2) (two signed
// squares of different magnitude, so the difference is not zero) when a
// double-double approximation decides it. Each root is within 2^-103 of its
// value (root_of_ratio); a - b is taken with the high parts' difference
// exact (two-sum) and the rest within 3 u^2 (|a| + |b|), u = 2^-53: all
// together within 2^-102 (|a| + |b|) of the exact difference, which relative
// to it is the bound below (its own few roundings covered by the widening
// of nearest_if_certain).
std::optional<double> nearest_difference_of_roots(const SquaredCoupling& x, const SquaredCoupling& y) {
  if (x.numerator > ratio_root_limit || x.denominator > ratio_root_limit || y.numerator > ratio_root_limit ||
      y.denominator > ratio_root_limit)
    return std::nullopt;
  DoubleDouble a = root_of_ratio(x.numerator, x.denominator);
  DoubleDouble b = root_of_ratio(y.numerator, y.denominator);
  if (x.sign < 0) a = {-a.hi, -a.lo};
  if (y.sign < 0) b = {-b.hi, -b.lo};
  const auto two_sum = [](double p, double q) {
    const double sum = p + q;
    const double q_part = sum - p;
    return DoubleDouble{sum, (p - (sum - q_part)) + (q - q_part)};
  };
  const DoubleDouble high = two_sum(a.hi, -b.hi);
  const DoubleDouble difference = two_sum(high.hi, high.lo + (a.lo - b.lo));
  if (difference.hi == 0.0) return std::nullopt;
  const double bound = 0x1p-102 * (std::abs(a.hi) + std::abs(b.hi)) / std::abs(difference.hi) * (1.0 + 0x1p-50);
  if (!(bound < 0x1p-60)) return std::nullopt;
  return nearest_if_certain(difference, bound);
}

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

// The factors worked out by any of the objects that share them, by the keys
// of the objects' own tables.
class ExactElements::SharedFactors {
 public:
  SharedFactors() {
    radials.reserve(1024);
    angulars.reserve(16384);
    shells.reserve(4096);
  }
  std::mutex mutex;
  std::unordered_map<std::uint64_t, Radial> radials;
  std::unordered_map<std::uint64_t, Angular> angulars;
  std::unordered_map<std::uint64_t, Shell> shells;
};

std::shared_ptr<ExactElements::SharedFactors> ExactElements::shared_factors() {
  return std::make_shared<SharedFactors>();
}

template <class Value, class Make>
const Value& ExactElements::find_or_make(RecentPointers<Value>& recent, std::unordered_map<std::uint64_t, Value>& own,
                                         std::unordered_map<std::uint64_t, const Value*>& seen,
                                         std::unordered_map<std::uint64_t, Value> SharedFactors::*shared_table,
                                         std::uint64_t key, Make&& make) {
  if (const Value* known = recent.find(key)) return *known;
  const Value& value = find_or_make_in_tables(own, seen, shared_table, key, std::forward<Make>(make));
  recent.put(key, &value);
  return value;
}

template <class Value, class Make>
const Value& ExactElements::find_or_make_in_tables(
    std::unordered_map<std::uint64_t, Value>& own, std::unordered_map<std::uint64_t, const Value*>& seen,
    std::unordered_map<std::uint64_t, Value> SharedFactors::*shared_table, std::uint64_t key, Make&& make) {
  if (!shared_) {
    const auto found = own.find(key);
    if (found != own.end()) return found->second;
    return own.emplace(key, make()).first->second;
  }
  // Shared: the object remembers where in the shared table each factor it
  // has used lies (entries of an unordered map stay where they are, and
  // none is changed or removed once there).
  const auto found = seen.find(key);
  if (found != seen.end()) return *found->second;
  const Value* at = nullptr;
  {
    const std::lock_guard lock(shared_->mutex);
    const auto& table = (*shared_).*shared_table;
    const auto there = table.find(key);
    if (there != table.end()) at = &there->second;
  }
  if (!at) {
    // Worked out outside the lock; should another object have done the
    // same meanwhile, both have the same value and the first one stays.
    Value value = make();
    const std::lock_guard lock(shared_->mutex);
    at = &((*shared_).*shared_table).emplace(key, std::move(value)).first->second;
  }
  seen.emplace(key, at);
  return *at;
}

ExactElements::ExactElements(RoundingPaths paths, std::shared_ptr<SharedFactors> shared)
    : shared_(std::move(shared)), fast_path_(paths == RoundingPaths::fast_then_slow) {
  // Room for the factors of a basis of some 5,000 orbits without rehashing.
  coefficients_.reserve(8192);
  reduced_.reserve(256);
  if (shared_) {
    radials_seen_.reserve(1024);
    angulars_seen_.reserve(16384);
    shells_seen_.reserve(4096);
  } else {
    radials_.reserve(1024);
    angulars_.reserve(16384);
    shells_.reserve(4096);
  }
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
  return find_or_make(radials_recent_, radials_, radials_seen_, &SharedFactors::radials, key, [&] {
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
      if (const std::optional<double> decided =
              fast_path_ ? nearest_if_certain(root, ratio_root_error) : std::nullopt) {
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
  });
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

const std::optional<SquaredCoupling>& ExactElements::coefficient_square(int two_j1, int two_m1, int two_j2, int two_m2,
                                                                        int two_j, int two_m) {
  const CoefficientKey key{{two_j1, two_m1, two_j2, two_m2, two_j, two_m}};
  const auto found = coefficient_squares_.find(key);
  if (found != coefficient_squares_.end()) return found->second;
  return coefficient_squares_.emplace(key, clebsch_gordan_square(two_j1, two_m1, two_j2, two_m2, two_j, two_m))
      .first->second;
}

std::optional<ExactElements::Angular> ExactElements::fast_angular(const Orbit& row, const Orbit& column) {
  // The same couplings, signs and combinations as angular_values, each
  // coefficient as sign sqrt(n / d). The couplings of one combination that
  // are not zero share their square (the reversal symmetry of the
  // coefficients), so a combination is an integer k times sqrt(n / d), and a
  // part is k sqrt(reduced^2) sqrt(n / d) with the sign.
  const int two_j_row = 2 * row.jh - 1;
  const int two_j_column = 2 * column.jh - 1;
  const int two_m_row = 2 * row.mh - 1;
  const int two_m_column = 2 * column.mh - 1;
  Angular a;
  // The reduced part: <j 1/2 j' -1/2 | 2 0> sqrt(jh jh' / 20), squared.
  // (The same for every pair of two j: remembered.)
  const std::optional<SquaredCoupling>& reduced_coupling = coefficient_square(two_j_row, 1, two_j_column, -1, 4, 0);
  if (!reduced_coupling) return std::nullopt;
  if (reduced_coupling->sign == 0) return a;
  // jh jh' / 20 and n / d cancelled crosswise: the product in lowest terms.
  std::uint64_t jj = static_cast<std::uint64_t>(row.jh) * static_cast<std::uint64_t>(column.jh);
  std::uint64_t twenty = 20;
  std::uint64_t coupling_numerator = reduced_coupling->numerator;
  std::uint64_t coupling_denominator = reduced_coupling->denominator;
  for (const auto& [x, y] :
       {std::pair{&jj, &twenty}, std::pair{&coupling_numerator, &twenty}, std::pair{&jj, &coupling_denominator}}) {
    const std::uint64_t g = std::gcd(*x, *y);
    *x /= g;
    *y /= g;
  }
  std::uint64_t reduced_numerator = 0;
  std::uint64_t reduced_denominator = 0;
  if (__builtin_mul_overflow(coupling_numerator, jj, &reduced_numerator) ||
      __builtin_mul_overflow(coupling_denominator, twenty, &reduced_denominator))
    return std::nullopt;
  if (reduced_numerator > ratio_root_limit || reduced_denominator > ratio_root_limit) return std::nullopt;
  const DoubleDouble reduced_root = root_of_ratio(reduced_numerator, reduced_denominator);
  const int reduced_sign = reduced_coupling->sign;
  const int column_sign = is_odd(column.mh) ? 1 : -1;  // -(-1)^mh

  // Sets part k to sign k' sqrt(reduced^2 n / d) from the weighted
  // couplings; false when their squares differ or do not fit.
  struct Weighted {
    const SquaredCoupling* coupling;
    int weight;
  };
  const auto set_part = [&](int k, std::initializer_list<Weighted> couplings, int outer_sign) {
    int sum = 0;
    const SquaredCoupling* square = nullptr;
    for (const Weighted& w : couplings) {
      if (w.coupling == nullptr || w.coupling->sign == 0) continue;
      if (square && (square->numerator != w.coupling->numerator || square->denominator != w.coupling->denominator))
        return false;
      square = w.coupling;
      sum += w.weight * w.coupling->sign;
    }
    if (sum == 0) return true;  // zero, as a part starts
    if (square->numerator > ratio_root_limit || square->denominator > ratio_root_limit) return false;
    DoubleDouble v = multiply(reduced_root, root_of_ratio(square->numerator, square->denominator));
    const double scale = static_cast<double>(sum * reduced_sign * outer_sign);  // -2..2: exact
    a.approximation[k] = {v.hi * scale, v.lo * scale};
    a.zero[k] = false;
    return true;
  };
  const int b_sign = is_odd(row.jh + column.jh) ? 1 : -1;  // -(-1)^(jh + jh')
  const int c_sign = is_odd(row.jh) ? 1 : -1;              // -(-1)^jh
  const int d_sign = is_odd(column.jh) ? -1 : 1;           // (-1)^jh'
  for (int mu = 0; mu <= 2; ++mu) {
    const int two_mu = 2 * mu;
    // <j m1 j' m2 | 2 mu>, none unless m1 + m2 = mu.
    std::optional<SquaredCoupling> squares[4];
    bool unfit = false;
    const auto coupling = [&](int two_m1, int two_m2,
                              std::optional<SquaredCoupling>& square) -> const SquaredCoupling* {
      if (two_m1 + two_m2 != two_mu) return nullptr;
      square = clebsch_gordan_square(two_j_row, two_m1, two_j_column, two_m2, 4, two_mu);
      unfit = unfit || !square;
      return square ? &*square : nullptr;
    };
    const SquaredCoupling* ca = coupling(two_m_row, -two_m_column, squares[0]);
    const SquaredCoupling* b = coupling(-two_m_row, two_m_column, squares[1]);
    const SquaredCoupling* c = coupling(-two_m_row, -two_m_column, squares[2]);
    const SquaredCoupling* d = coupling(two_m_row, two_m_column, squares[3]);
    if (unfit) return std::nullopt;
    if (!set_part(mu, {{ca, 1}, {b, b_sign}, {c, c_sign}, {d, d_sign}}, column_sign)) return std::nullopt;
    if (mu > 0 && !set_part(2 + mu, {{b, b_sign}, {ca, -1}, {c, -c_sign}, {d, d_sign}}, 1)) return std::nullopt;
  }
  return a;
}

const ExactElements::Angular* ExactElements::known_angular(std::uint64_t key) {
  if (!shared_) {
    const auto found = angulars_.find(key);
    return found == angulars_.end() ? nullptr : &found->second;
  }
  const auto seen = angulars_seen_.find(key);
  if (seen != angulars_seen_.end()) return seen->second;
  const std::lock_guard lock(shared_->mutex);
  const auto found = shared_->angulars.find(key);
  return found == shared_->angulars.end() ? nullptr : &found->second;
}

// The places of the factors the pairs of one set may need, shared by the
// objects of its threads: each state (jh, mh) of the set a number, and per
// number 50 angular places (the column's jh' from jh - 2 to jh + 2, its mh'
// by the window of m - m' or of m + m') and 12 shell places (l = jh - 1 or
// jh, jh' = l or l + 1, mh' from mh - 1 to mh + 1). A place is filled by the
// first object that needs it: it claims the place (empty -> claimed),
// writes it, and publishes it (claimed -> known, a release store that the
// readers' acquire loads pair with). No lock, no hash: an object that
// finds a place claimed but not yet known works the factor out for itself.
struct ExactElements::Prepared {
  static constexpr int angular_places = 50;
  static constexpr int shell_places = 12;
  enum Fill : unsigned char { empty, claimed, known };

  // The states of the set as (l, jh, mh), sorted: what the places are for.
  std::vector<Orbit> states;
  int jh_limit = 1;               // every jh is below it
  std::vector<int> state_number;  // by raw_state(jh, mh); -1 for a state not in the set
  int count = 0;                  // numbered states
  std::vector<Angular> angular;   // empty when not asked for
  std::vector<std::atomic<unsigned char>> angular_fill;
  std::vector<Shell> shells;
  std::vector<std::atomic<unsigned char>> shell_fill;

  static std::size_t raw_state(int jh, int mh) {
    return static_cast<std::size_t>(jh) * static_cast<std::size_t>(jh - 1) + static_cast<std::size_t>(mh + jh - 1);
  }
  int number(int jh, int mh) const {
    if (jh < 1 || jh >= jh_limit || mh < 1 - jh || mh > jh) return -1;
    return state_number[raw_state(jh, mh)];
  }
  // The angular place of the pair, or -1 when it has none (no coupling, or
  // a state not in the set).
  int angular_place(const Orbit& row, const Orbit& column) const {
    const int s = number(row.jh, row.mh);
    const int dj = column.jh - row.jh + 2;
    if (s < 0 || dj < 0 || dj > 4) return -1;
    int dm = column.mh - row.mh + 2;
    if (dm < 0 || dm > 4) {
      const int sum = row.mh + column.mh;
      if (sum < -1 || sum > 3) return -1;
      dm = 5 + sum + 1;
    }
    return s * angular_places + dj * 10 + dm;
  }
  int shell_place(const Orbit& row, const Orbit& column) const {
    const int s = number(row.jh, row.mh);
    const int li = row.jh - row.l;     // 0 or 1
    const int ji = column.jh - row.l;  // 0 or 1
    const int mi = column.mh - row.mh + 1;
    if (s < 0 || li < 0 || li > 1 || ji < 0 || ji > 1 || mi < 0 || mi > 2) return -1;
    return s * shell_places + (1 - li) * 6 + ji * 3 + mi;
  }
  // The value at `place` of `values`: the known one, or `make()` published
  // there when the place is free, or `make()` kept in `own` when another
  // object is writing it.
  template <class Value, class Make>
  static const Value& find_or_fill(std::vector<Value>& values, std::vector<std::atomic<unsigned char>>& fill,
                                   std::size_t place, std::unordered_map<std::uint64_t, Value>& own,
                                   std::uint64_t own_key, Make&& make) {
    std::atomic<unsigned char>& state = fill[place];
    if (state.load(std::memory_order_acquire) == known) return values[place];
    unsigned char expected = empty;
    if (state.compare_exchange_strong(expected, claimed, std::memory_order_acquire)) {
      values[place] = make();
      state.store(known, std::memory_order_release);
      return values[place];
    }
    if (expected == known) return values[place];
    const auto found = own.find(own_key);
    if (found != own.end()) return found->second;
    return own.emplace(own_key, make()).first->second;
  }
};

void ExactElements::prepare(std::span<ExactElements> objects, std::span<const Orbit> orbits, bool quadrupole,
                            bool angular_spin) {
  if (objects.empty()) return;
  std::vector<Orbit> states;
  states.reserve(orbits.size());
  for (const Orbit& o : orbits) states.push_back({1, o.l, o.jh, o.mh});
  const auto order = [](const Orbit& a, const Orbit& b) {
    return std::tie(a.l, a.jh, a.mh) < std::tie(b.l, b.jh, b.mh);
  };
  const auto same = [](const Orbit& a, const Orbit& b) { return a.l == b.l && a.jh == b.jh && a.mh == b.mh; };
  std::sort(states.begin(), states.end(), order);
  states.erase(std::unique(states.begin(), states.end(), same), states.end());
  // The places of an earlier call for the same states are kept, with what
  // they hold.
  std::shared_ptr<Prepared> prepared = objects.front().prepared_;
  if (!prepared || prepared->states.size() != states.size() ||
      !std::equal(states.begin(), states.end(), prepared->states.begin(), same)) {
    prepared = std::make_shared<Prepared>();
    prepared->states = std::move(states);
    for (const Orbit& o : prepared->states) prepared->jh_limit = std::max(prepared->jh_limit, o.jh + 1);
    prepared->state_number.assign(Prepared::raw_state(prepared->jh_limit, 1 - prepared->jh_limit), -1);
    for (const Orbit& o : prepared->states) {
      int& number = prepared->state_number[Prepared::raw_state(o.jh, o.mh)];
      if (number < 0) number = prepared->count++;
    }
  }
  const auto count = static_cast<std::size_t>(prepared->count);
  if (quadrupole && prepared->angular.empty()) {
    prepared->angular.resize(count * Prepared::angular_places);
    prepared->angular_fill = std::vector<std::atomic<unsigned char>>(count * Prepared::angular_places);
  }
  if (angular_spin && prepared->shells.empty()) {
    prepared->shells.resize(count * Prepared::shell_places);
    prepared->shell_fill = std::vector<std::atomic<unsigned char>>(count * Prepared::shell_places);
  }
  for (ExactElements& object : objects) object.prepared_ = prepared;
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
                                      // The exchanged pair's part, when known (see below).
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
  return find_or_make(angulars_recent_, angulars_, angulars_seen_, &SharedFactors::angulars, key, [&] {
    // Row and column exchanged, each element of the pair is that of the
    // exchanged pair times +1 (Y0, Y2) or -1 (Y1, Y3, Y4): the radial
    // factor is symmetric, and the angular parts carry the rest (with the
    // column sign of the first combination; the second's (-1)^l is the
    // same for both orbits wherever the radial factor is not zero). So the
    // part of the exchanged pair, when known, gives this one.
    if (const Angular* exchanged = known_angular(key_of(column, row))) {
      Angular a = *exchanged;
      for (int k : {1, 3, 4}) a.approximation[k] = {-a.approximation[k].hi, -a.approximation[k].lo};
      return a;
    }
    return make_angular(row, column);
  });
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
  return find_or_make(shells_recent_, shells_, shells_seen_, &SharedFactors::shells, key,
                      [&] { return rounded_shell(row, column); });
}

std::optional<double> ExactElements::round_if_certain(const std::optional<SquaredCoupling>& x) {
  if (!x) return std::nullopt;
  if (x->sign == 0) return 0.0;
  if (!fast_path_ || x->numerator > ratio_root_limit || x->denominator > ratio_root_limit) return std::nullopt;
  const std::optional<double> magnitude =
      nearest_if_certain(root_of_ratio(x->numerator, x->denominator), ratio_root_error);
  if (!magnitude) return std::nullopt;
  return x->sign < 0 ? -*magnitude : *magnitude;  // rounding to nearest commutes with the sign
}

ExactElements::Shell ExactElements::rounded_shell(const Orbit& row, const Orbit& column) {
  // The same values as shell_values, each as sign sqrt(n / d): every
  // element but Sz is at most one product of two couplings (the steps
  // m -> m - 1, m + 1 and the m = 1/2 diagonal exclude each other), and Sz
  // is a difference of two products, one term when the other is zero or
  // has the same square.
  const int l = row.l;
  const int two_l = 2 * l;
  const int two_j_row = 2 * row.jh - 1;
  const int two_j_column = 2 * column.jh - 1;
  const int two_m_row = 2 * row.mh - 1;
  const int two_m_column = 2 * column.mh - 1;
  const auto sign = [](long long k) { return is_odd(k) ? -1 : 1; };
  const auto signed_by = [](std::optional<SquaredCoupling> x, int s) {
    if (x) x->sign *= s;
    return x;
  };
  const auto product = [](const std::optional<SquaredCoupling>& x,
                          const std::optional<SquaredCoupling>& y) -> std::optional<SquaredCoupling> {
    if (!x || !y) return std::nullopt;
    return *x * *y;
  };
  const SquaredCoupling half = rational_square(1, 2);
  const SquaredCoupling zero{};

  std::optional<SquaredCoupling> values[5] = {zero, zero, zero, zero, zero};
  std::optional<double> sz_decided;  // Sz of two terms, decided without a square
  if (row.jh == column.jh) {
    if (column.mh == row.mh + 1) {
      const long long a = static_cast<long long>(column.jh) + column.mh - 1;
      const long long b = static_cast<long long>(column.jh) - column.mh + 1;
      const auto ab = static_cast<std::uint64_t>(a * b);  // sqrt(a b) / 2
      const std::uint64_t g = std::gcd(ab, std::uint64_t{4});
      values[0] = ab == 0 ? zero : SquaredCoupling{1, ab / g, 4 / g};
      values[1] = signed_by(values[0], -sign(static_cast<long long>(l) - column.mh));
    } else if (row.mh == column.mh && row.mh == 1) {
      values[0] = rational_square(-sign(row.jh) * row.jh, 2);
      values[1] = signed_by(values[0], -sign(static_cast<long long>(l) - row.mh));
    }
  }
  std::optional<SquaredCoupling> s1 = zero;
  std::optional<SquaredCoupling> s2 = zero;
  std::optional<SquaredCoupling> s3 = zero;
  if (row.mh == column.mh - 1) {
    s1 = product(coefficient_square(1, 1, two_l, two_m_column - 1, two_j_column, two_m_column),
                 coefficient_square(1, -1, two_l, two_m_column - 1, two_j_row, two_m_column - 2));
  }
  if (row.mh == column.mh + 1) {
    s2 = product(coefficient_square(1, -1, two_l, two_m_column + 1, two_j_column, two_m_column),
                 coefficient_square(1, 1, two_l, two_m_column + 1, two_j_row, two_m_column + 2));
  }
  if (row.mh == 1 && column.mh == 1) {
    s3 = product(coefficient_square(1, -1, two_l, 0, two_j_column, -1),
                 coefficient_square(1, 1, two_l, 0, two_j_row, 1));
  }
  // Sx = ((s1 + s2) - s3 (-1)^jh') / 2 and Sy = (s3 (-1)^(l + jh' - mh') +
  // (s1 - s2) (-1)^(l - mh)) / 2, one of s1, s2, s3 at most not zero.
  if (row.mh == column.mh - 1) {
    values[2] = product(s1, half);
    values[3] = product(signed_by(s1, sign(static_cast<long long>(l) - row.mh)), half);
  } else if (row.mh == column.mh + 1) {
    values[2] = product(s2, half);
    values[3] = product(signed_by(s2, -sign(static_cast<long long>(l) - row.mh)), half);
  } else if (row.mh == 1 && column.mh == 1) {
    values[2] = product(signed_by(s3, -sign(column.jh)), half);
    values[3] = product(signed_by(s3, sign(static_cast<long long>(l) + column.jh - column.mh)), half);
  }
  if (row.mh == column.mh) {
    const std::optional<SquaredCoupling> up =
        product(coefficient_square(1, 1, two_l, two_m_row - 1, two_j_row, two_m_row),
                coefficient_square(1, 1, two_l, two_m_row - 1, two_j_column, two_m_row));
    const std::optional<SquaredCoupling> down =
        product(coefficient_square(1, -1, two_l, two_m_row + 1, two_j_row, two_m_row),
                coefficient_square(1, -1, two_l, two_m_row + 1, two_j_column, two_m_row));
    // t = up - down as one term, where it is one.
    std::optional<SquaredCoupling> t;
    const int sz_sign = sign(static_cast<long long>(l) - column.mh);
    if (up && down) {
      if (down->sign == 0) {
        t = up;
      } else if (up->sign == 0) {
        t = signed_by(down, -1);
      } else if (up->numerator == down->numerator && up->denominator == down->denominator) {
        const int k = up->sign - down->sign;  // -2, 0 or 2
        t = k == 0 ? zero
                   : product(SquaredCoupling{k > 0 ? 1 : -1, 4, 1}, SquaredCoupling{1, up->numerator, up->denominator});
      } else if (fast_path_) {
        // Two roots of different squares (j and j' apart): their
        // difference rounded from double-double, where the bound decides.
        // Sz = t (-1)^(l - mh') / 2, and rounding commutes with the sign and
        // the halving.
        if (const std::optional<double> d = nearest_difference_of_roots(*up, *down)) sz_decided = *d * 0.5 * sz_sign;
      }
    }
    values[4] = product(signed_by(t, sz_sign), half);
  }

  double rounded[5];
  bool all_decided = true;
  for (int k = 0; k < 5; ++k) {
    const std::optional<double> decided = k == 4 && sz_decided ? sz_decided : round_if_certain(values[k]);
    all_decided = all_decided && decided.has_value();
    rounded[k] = decided.value_or(0.0);
  }
  if (all_decided) {
    for (int k = 0; k < 5; ++k) counts_.fast += (k == 4 && sz_decided) || values[k]->sign != 0 ? 1u : 0u;
  } else {
    // From the exact values, every element (the counts as round gives them).
    const ShellValues exact = shell_values(row, column);
    for (int k = 0; k < 5; ++k) rounded[k] = round(exact.value[k]);
  }
  return Shell{{rounded[0], rounded[1], rounded[2], rounded[3], rounded[4]}};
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
