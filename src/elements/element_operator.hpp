#pragma once
// The eleven operators whose elements the engine computes, in the order the
// listings give them: the pass-one operators Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ,
// then the pass-two operator R.

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

namespace spme {

enum class ElementOperator { y0, y1, y3, y2, y4, jx, jy, sx, sy, sz, r };

inline constexpr std::size_t element_operator_count = 11;

inline constexpr std::array<std::string_view, element_operator_count> element_operator_labels = {
    "Y0", "Y1", "Y3", "Y2", "Y4", "JX", "JY", "SX", "SY", "SZ", "R"};

constexpr std::size_t index_of(ElementOperator op) { return static_cast<std::size_t>(op); }
constexpr std::string_view label_of(ElementOperator op) { return element_operator_labels[index_of(op)]; }

// The operator with label `label`, if any (exact, upper case).
std::optional<ElementOperator> operator_by_label(std::string_view label);

// A choice of operators, by position in the order above.
using OperatorChoice = std::bitset<element_operator_count>;

inline OperatorChoice all_operators() { return OperatorChoice{}.set(); }

// The block an operator belongs to: the quadrupole block (Y*), the
// angular-momentum and spin block (J*, S*), or the r^2 element (R).
inline bool is_quadrupole(ElementOperator op) { return index_of(op) <= index_of(ElementOperator::y4); }
inline bool is_angular_spin(ElementOperator op) {
  return index_of(op) >= index_of(ElementOperator::jx) && index_of(op) <= index_of(ElementOperator::sz);
}

// The batch run's thresholds: 1e-10 for the pass-one operators, 1e-7 for R.
double batch_threshold(ElementOperator op);

}  // namespace spme
