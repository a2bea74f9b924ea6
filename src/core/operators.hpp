#pragma once
// The operator vocabulary: every operator spme names, with what each
// needs to know of it — its label, the block that computes it, the pass and
// listing order of the batch run, and the threshold below which an element
// is left out. Everything that names an operator (the passes, the listing
// reader, compare, check, the engine, the exact values and every writer)
// takes it from here.
//
// Today's operators are the batch run's eleven, made for the m > 0 half of
// each shell with the run's own combinations and phases. The standard
// one-body operators (multipoles r^K Y(L, mu), the vectors J, L, S with
// their spherical and Cartesian components, scalars such as r^2, p^2, J^2,
// l.s) join them as a second kind beside BatchOperator, each with its rank,
// its components and the schemes it is defined in.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace spme {

// The part of the batch run that computes an operator's elements between
// one pair of orbits.
enum class Block : std::uint8_t {
  quadrupole,    // pass one: r^2 Y(2, mu) in the run's two combinations
  angular_spin,  // pass one: Jx, Jy and the spin, within one shell
  r_squared,     // pass two: the radial integral of r^2
};

// The batch run's eleven operators, in the order its listings give them:
// pass one's Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ, then pass two's R.
enum class BatchOperator : std::uint8_t { y0, y1, y3, y2, y4, jx, jy, sx, sy, sz, r };

inline constexpr std::size_t batch_operator_count = 11;

// An element of smaller magnitude is negligible and not listed.
inline constexpr double pass_one_threshold = 1e-10;
inline constexpr double pass_two_threshold = 1e-7;

struct BatchOperatorInfo {
  BatchOperator id;
  std::string_view label;  // as the listings give it
  Block block;
  int pass;                // 1: povel1.dat, 2: povel2.dat
  double threshold;        // the batch run's
  bool after_projections;  // pass one lists it after the projection table
  bool spin_extent;        // left out when the deck's spin-extent flag is on
};

inline constexpr std::array<BatchOperatorInfo, batch_operator_count> batch_operators = {{
    {BatchOperator::y0, "Y0", Block::quadrupole, 1, pass_one_threshold, false, false},
    {BatchOperator::y1, "Y1", Block::quadrupole, 1, pass_one_threshold, false, false},
    {BatchOperator::y3, "Y3", Block::quadrupole, 1, pass_one_threshold, false, false},
    {BatchOperator::y2, "Y2", Block::quadrupole, 1, pass_one_threshold, false, false},
    {BatchOperator::y4, "Y4", Block::quadrupole, 1, pass_one_threshold, false, false},
    {BatchOperator::jx, "JX", Block::angular_spin, 1, pass_one_threshold, false, false},
    {BatchOperator::jy, "JY", Block::angular_spin, 1, pass_one_threshold, false, false},
    {BatchOperator::sx, "SX", Block::angular_spin, 1, pass_one_threshold, true, false},
    {BatchOperator::sy, "SY", Block::angular_spin, 1, pass_one_threshold, true, true},
    {BatchOperator::sz, "SZ", Block::angular_spin, 1, pass_one_threshold, true, true},
    {BatchOperator::r, "R", Block::r_squared, 2, pass_two_threshold, false, false},
}};

constexpr std::size_t index_of(BatchOperator op) { return static_cast<std::size_t>(op); }
constexpr const BatchOperatorInfo& info_of(BatchOperator op) { return batch_operators[index_of(op)]; }
constexpr std::string_view label_of(BatchOperator op) { return info_of(op).label; }
constexpr Block block_of(BatchOperator op) { return info_of(op).block; }
constexpr double batch_threshold(BatchOperator op) { return info_of(op).threshold; }

// The operator with label `label` (exact, upper case), if any.
constexpr std::optional<BatchOperator> batch_operator_by_label(std::string_view label) {
  for (const BatchOperatorInfo& op : batch_operators)
    if (op.label == label) return op.id;
  return std::nullopt;
}

// "Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R": the labels in listing order, for
// diagnostics and help texts.
inline constexpr std::string_view batch_operator_labels = "Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R";

// A choice of batch operators, by position in listing order.
using BatchOperatorSet = std::bitset<batch_operator_count>;

inline BatchOperatorSet all_batch_operators() { return BatchOperatorSet{}.set(); }

// The operators a set lists: those of `pass` (1 or 2; 0 for both), without
// SY and SZ when the spin-extent flag is on.
inline BatchOperatorSet listed_batch_operators(int pass, bool spin_extent) {
  BatchOperatorSet set;
  for (const BatchOperatorInfo& op : batch_operators)
    if ((pass == 0 || op.pass == pass) && !(spin_extent && op.spin_extent)) set.set(index_of(op.id));
  return set;
}

}  // namespace spme
