/*
 * Compares two sides set by set. compare_sides collects the set numbers of both sides, sorts them
 * and drops repeats, then hands each set's pair to a Comparer; either member of the pair may be
 * null. The Comparer checks orbit counts and orbits, then merges each operator's entry lists by
 * row and column. Every element adds to one OperatorSummary per label. Reported differences set
 * differs, while same-value byte differences only add a line. result() is called once at the end
 * on an rvalue: it sorts the summaries into operator order and moves the Comparison out.
 */
#include "compare/listing_compare.hpp"

#include "core/operators.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "text/number_text.hpp"

namespace spme {
namespace {

// Relative slack on the comparisons in units of the last digit: the
// difference of two six-digit values divided by the unit is an integer only
// up to rounding.
constexpr double unit_slack = 1e-9;

// Operators in the order the passes list them.
int label_rank(std::string_view label) {
  // A label batch_operator_by_label does not know ranks as batch_operator_count, after every known
  // operator; the stable sorts keep such labels in the order first met.
  const auto op = batch_operator_by_label(label);
  return static_cast<int>(op ? index_of(*op) : batch_operator_count);
}

// NaN never equals itself, so two NaNs count as the same value here. A NaN against a number falls
// through: its unit is 0 and the gap is NaN, so units becomes HUGE_VAL and the element counts as
// more.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Orbit n=1, l=0, jh=1, mh=1 gives " 1 0 1 1", which is spliced after "n l jh mh =".
std::string orbit_text(const Orbit& orbit) {
  std::string text;
  for (const int number : {orbit.n, orbit.l, orbit.jh, orbit.mh}) text.append(" ").append(std::to_string(number));
  return text;
}

// Holds references to the name, deck name and tolerance, so those must outlive it; compare_sides'
// own arguments do.
class Comparer {
 public:
  Comparer(const std::string& name, const std::string& deck_name, const Tolerance& tolerance, int decimals)
      : name_(name), deck_name_(deck_name), tolerance_(tolerance), decimals_(decimals) {}

  // Needs at least one of a and b non-null; compare_sides only calls it when one of them is found.
  void compare_set(const ComparedSet* a, const ComparedSet* b) {
    const int set = a ? a->set : b->set;
    compare_orbits(set, a, b);
    // Every label listed on either side, each once. An operator listed on one side only is still
    // merged against an empty list, so its elements count as only_a or only_b.
    std::vector<std::string> labels;
    for (const ComparedSet* side : {a, b}) {
      if (!side) continue;
      for (const ReadListing& listing : side->listings)
        if (std::find(labels.begin(), labels.end(), listing.label) == labels.end()) labels.push_back(listing.label);
    }
    std::stable_sort(labels.begin(), labels.end(),
                     [](const std::string& x, const std::string& y) { return label_rank(x) < label_rank(y); });
    for (const std::string& label : labels) compare_listing(set, label, find(a, label), find(b, label));
  }

  // Rvalue-qualified because it moves result_ out and leaves the Comparer spent.
  Comparison result() && {
    std::stable_sort(
        result_.summaries.begin(), result_.summaries.end(),
        [](const OperatorSummary& x, const OperatorSummary& y) { return label_rank(x.label) < label_rank(y.label); });
    return std::move(result_);
  }

 private:
  static const ReadListing* find(const ComparedSet* side, const std::string& label) {
    if (!side) return nullptr;
    for (const ReadListing& listing : side->listings)
      if (listing.label == label) return &listing;
    return nullptr;
  }

  // A missing side counts as 0 orbits, so set 3 found only in A with 5 known orbits gives "5
  // orbits vs 0". An unknown count skips the count check. Orbits are compared one by one only when
  // both sides hold their lists, and a size mismatch gives a single line.
  void compare_orbits(int set, const ComparedSet* a, const ComparedSet* b) {
    // A set missing on one side has no orbit there, when the other side
    // knows its count.
    const std::optional<int> count_a = a ? a->orbit_count : std::optional<int>(0);
    const std::optional<int> count_b = b ? b->orbit_count : std::optional<int>(0);
    const std::string where = deck_name_ + ": set " + std::to_string(set);
    if (count_a && count_b && *count_a != *count_b) {
      difference(where + ": " + std::to_string(*count_a) + " orbits vs " + std::to_string(*count_b));
      return;
    }
    if (!a || !b || !a->orbits || !b->orbits) return;
    const std::vector<Orbit>& orbits_a = *a->orbits;
    const std::vector<Orbit>& orbits_b = *b->orbits;
    if (orbits_a.size() != orbits_b.size()) {
      difference(where + ": " + std::to_string(orbits_a.size()) + " orbits vs " + std::to_string(orbits_b.size()));
      return;
    }
    for (std::size_t k = 0; k < orbits_a.size(); ++k) {
      const Orbit& x = orbits_a[k];
      const Orbit& y = orbits_b[k];
      if (x.n == y.n && x.l == y.l && x.jh == y.jh && x.mh == y.mh) continue;
      difference(where + " orbit " + std::to_string(k + 1) + ": n l jh mh =" + orbit_text(x) + " vs" + orbit_text(y));
    }
  }

  // Summaries are kept per label across all sets, found by linear search and appended on first
  // use. The returned reference lasts until the next push_back into summaries.
  OperatorSummary& summary(const std::string& label) {
    for (OperatorSummary& summary : result_.summaries)
      if (summary.label == label) return summary;
    result_.summaries.push_back(OperatorSummary{.label = label});
    return result_.summaries.back();
  }

  void compare_listing(int set, const std::string& label, const ReadListing* a, const ReadListing* b) {
    OperatorSummary& counts = summary(label);
    const std::string where = name_ + ": set " + std::to_string(set) + " " + label + " ";
    const auto element = [&](const Entry& entry) {
      return where + "(" + std::to_string(entry.row) + "," + std::to_string(entry.column) + "): ";
    };
    // An absent listing reads as an empty one, so the merge below reports each element of the
    // other side as one-sided.
    static const std::vector<Entry> none;
    const std::vector<Entry>& entries_a = a ? a->entries : none;
    const std::vector<Entry>& entries_b = b ? b->entries : none;
    std::size_t i = 0;
    std::size_t j = 0;
    // Both lists run row by row over the lower triangle: merge them.
    while (i < entries_a.size() || j < entries_b.size()) {
      const Entry* x = i < entries_a.size() ? &entries_a[i] : nullptr;
      const Entry* y = j < entries_b.size() ? &entries_b[j] : nullptr;
      // When neither side is first, both sit at the same row and column and are compared. For A
      // (2,1),(3,1) and B (2,1),(2,2): (2,1) is compared, then (2,2) is only in B, then (3,1) is
      // only in A.
      const bool x_first = x && (!y || x->row < y->row || (x->row == y->row && x->column < y->column));
      const bool y_first = y && (!x || y->row < x->row || (y->row == x->row && y->column < x->column));
      if (x_first) {
        ++counts.only_a;
        difference(element(*x) + shortest_text(x->value) + " only in A");
        ++i;
        continue;
      }
      if (y_first) {
        ++counts.only_b;
        difference(element(*y) + shortest_text(y->value) + " only in B");
        ++j;
        continue;
      }
      ++counts.compared;
      // value_texts is indexed in step with entries, by the same i and j.
      compare_values(counts, element(*x), x->value, y->value, a->value_texts[i], b->value_texts[j]);
      ++i;
      ++j;
    }
  }

  // Equal values end as equal or other_bytes; the byte-only line is pushed without setting
  // differs. Unequal values are split into last_digit or more, and separately tested against the
  // tolerance.
  void compare_values(OperatorSummary& counts, const std::string& where, double a, double b, const std::string& text_a,
                      const std::string& text_b) {
    if (same_value(a, b)) {
      if (text_a == text_b) {
        ++counts.equal;
      } else {
        ++counts.other_bytes;
        result_.lines.push_back(where + "\"" + text_a + "\" vs \"" + text_b + "\": same value, other bytes");
      }
      return;
    }
    // The larger unit covers values that straddle a power of ten. With 6 decimals, 0.999999 has
    // unit 1e-6 and 1.00000 has 1e-5, so the gap 1e-6 is 0.1 unit. For 0.504627 against 0.504628,
    // units is about 1, so it counts as last_digit.
    const double unit = std::max(last_digit_unit(a, decimals_), last_digit_unit(b, decimals_));
    const double gap = std::fabs(a - b);
    // A zero unit or an infinite gap gives HUGE_VAL, which counts as more and meets a digits
    // tolerance only when amount is infinite.
    const double units = unit > 0.0 && std::isfinite(gap) ? gap / unit : HUGE_VAL;
    if (units <= 1.0 + unit_slack) {
      ++counts.last_digit;
    } else {
      ++counts.more;
    }
    bool tolerated = false;
    // Kind::none leaves tolerated false, so every difference of value is reported.
    if (tolerance_.kind == Tolerance::Kind::digits) {
      tolerated = units <= tolerance_.amount * (1.0 + unit_slack);
    } else if (tolerance_.kind == Tolerance::Kind::relative) {
      // Only a finite gap is within a bound: an infinity against anything
      // else (inf <= inf, else) is not close to it.
      tolerated = std::isfinite(gap) && gap <= tolerance_.amount * std::max(std::fabs(a), std::fabs(b));
    }
    if (tolerated) {
      ++counts.tolerated;
      return;
    }
    difference(where + shortest_text(a) + " vs " + shortest_text(b));
  }

  // Every reported difference sets differs; the same-value line in compare_values bypasses this on
  // purpose.
  void difference(std::string line) {
    result_.lines.push_back(std::move(line));
    result_.differs = true;
  }

  const std::string& name_;
  const std::string& deck_name_;
  const Tolerance& tolerance_;
  int decimals_;
  Comparison result_;
};

}  // namespace

// For 123.456 with 6 decimals, floor(log10) is 2, the exponent is 3, and the unit is 10^-3. At
// full precision the unit is the step from |value| to the next double toward infinity.
double last_digit_unit(double value, int decimals) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  if (decimals == full_precision) {
    const double magnitude = std::fabs(value);
    return std::nextafter(magnitude, HUGE_VAL) - magnitude;
  }
  // 0.ddd...×10^e with 0.1 <= mantissa < 1: e = floor(log10|v|) + 1.
  const double exponent = std::floor(std::log10(std::fabs(value))) + 1.0;
  return std::pow(10.0, exponent - decimals);
}

Comparison compare_sides(const ComparedSide& a, const ComparedSide& b, const std::string& name,
                         const std::string& deck_name, const Tolerance& tolerance, int decimals) {
  Comparer comparer(name, deck_name, tolerance, decimals);
  // Every set either side holds, in order: the listings' 1 to 4, and as
  // many as an output of compute has.
  std::vector<int> sets;
  // If A holds sets 1 and 2 and B holds 2 and 3, the result is 1, 2, 3. Set 1 is then compared
  // against null, and set 2 once, because of the unique below.
  for (const ComparedSide* side : {&a, &b})
    for (const ComparedSet& set : *side) sets.push_back(set.set);
  std::sort(sets.begin(), sets.end());
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  for (const int set : sets) {
    const auto in = [set](const ComparedSide& side) -> const ComparedSet* {
      for (const ComparedSet& candidate : side)
        if (candidate.set == set) return &candidate;
      return nullptr;
    };
    const ComparedSet* x = in(a);
    const ComparedSet* y = in(b);
    if (x || y) comparer.compare_set(x, y);
  }
  // result() accepts only an rvalue, hence the std::move.
  return std::move(comparer).result();
}

}  // namespace spme
