#pragma once
// Two runs' listings of one pass compared element by element. An element is
// named by its set, operator, row and column; its value is compared as the
// number read back and, where the numbers agree, as the bytes written, so
// that "-0.000000E+00" against " 0.000000E+00" shows as a difference of
// bytes that carries no difference of value.

#include <optional>
#include <string>
#include <vector>

#include "core/orbit.hpp"
#include "records/listing_reader.hpp"

namespace spme {

// One set of one side: what is known of its orbits, and its listings.
struct ComparedSet {
  int set = 0;                               // 1 to 4
  std::optional<int> orbit_count;            // unknown for a pass-two file read without its deck
  std::optional<std::vector<Orbit>> orbits;  // known only from a deck
  std::vector<ReadListing> listings;         // listed operators; others have no element
};

// One side of a comparison: the sets of one listing file, in set order;
// a set missing here has no orbit and no listing.
using ComparedSide = std::vector<ComparedSet>;

// Differences up to the tolerance are counted but neither shown nor a
// reason for a non-zero exit status.
struct Tolerance {
  enum class Kind { none, digits, relative };
  Kind kind = Kind::none;
  double amount = 0.0;  // units of the last printed digit, or the relative bound
};

struct OperatorSummary {
  std::string label;
  long compared = 0;     // elements listed on both sides
  long equal = 0;        // same value, same bytes
  long other_bytes = 0;  // same value, other bytes
  long last_digit = 0;   // values within one unit of the last printed digit
  long more = 0;         // values further apart (NaN against a number included)
  long only_a = 0;
  long only_b = 0;
  long tolerated = 0;  // of last_digit and more, those within the tolerance
};

struct Comparison {
  // One line per difference, without a line end, in set, operator, row and
  // column order; each starts with the name given to compare_sides.
  std::vector<std::string> lines;
  // Per operator over all sets, in listing order.
  std::vector<OperatorSummary> summaries;
  // A difference beyond the tolerance, an element on one side only or sets
  // of other orbits; differences of bytes alone are not.
  bool differs = false;
};

// The `decimals` of values written at full precision, as the outputs of
// compute write them (the shortest decimal that reads back as the same
// double): their last digit is one unit in the last place of the double.
inline constexpr int full_precision = 0;

// Compares side `a` with side `b` of listings whose values have `decimals`
// digits after the point (6: E13.6 and D13.6), or are written at
// full_precision. `name` starts every line ("povel1.dat"); `deck_name`
// starts the lines about orbits ("tamu.dat").
Comparison compare_sides(const ComparedSide& a, const ComparedSide& b, const std::string& name,
                         const std::string& deck_name, const Tolerance& tolerance, int decimals = 6);

// The unit of the last printed digit of `value` written with `decimals`
// digits of mantissa 0.ddd...: 1e-6 for 0.504627, 1e-5 for 1.00000; with
// full_precision, the gap from |value| to the next double away from zero
// (2^-53 for 0.5); 0 for zero and values that are not finite.
double last_digit_unit(double value, int decimals);

}  // namespace spme
