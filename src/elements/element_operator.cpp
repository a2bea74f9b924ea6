/*
 * Finds an operator by its label and gives each operator its batch threshold.
 */
#include "elements/element_operator.hpp"

#include "pass_one/paqq.hpp"
#include "pass_two/r2mat.hpp"

namespace spme {

std::optional<ElementOperator> operator_by_label(std::string_view label) {
  // The label table is in enum order, so a label's position casts straight to its operator.
  for (std::size_t k = 0; k < element_operator_count; ++k)
    if (element_operator_labels[k] == label) return static_cast<ElementOperator>(k);
  return std::nullopt;
}

double batch_threshold(ElementOperator op) {
  // Only R takes the pass-two threshold.
  return op == ElementOperator::r ? pass_two_threshold : pass_one_threshold;
}

}  // namespace spme
