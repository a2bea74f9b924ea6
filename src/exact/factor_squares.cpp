// The machine-integer path of the exact factors: the angular parts of the
// quadrupole elements and the shell elements from coupling squares and
// double-double roots with proven bounds (exact-values.md), the general
// exact values only where these do not fit or do not decide.

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numeric>

#include "core/parity.hpp"
#include "exact/exact_elements.hpp"
#include "exact/ratio_root.hpp"

namespace spme::exact {

namespace {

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

}  // namespace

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

}  // namespace spme::exact
