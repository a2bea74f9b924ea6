#pragma once
// One operator's matrix in one basis, computed by the engines of `spme
// compute` with the same requests its options make: the batch run's
// operators in a half-basis, the standard ones in the m-scheme (one
// component) or as reduced elements in the j-scheme.

#include <functional>
#include <optional>
#include <string>

#include "elements/computed.hpp"
#include "python/bases.hpp"

namespace spme::python {

struct MatrixRequest {
  std::string name;       // the operator: "r^2Y_2", "J", or a batch label "Y0"
  std::optional<int> mu;  // the component, for an m-scheme tensor of rank > 0
  ValueKind values = ValueKind::exact;
  RadialPhase phase = RadialPhase::origin;
  Convention convention = Convention::edmonds;
  bool reduced = false;  // asked for reduced elements (j-scheme) rather than a component
  double length = 1.0;
  double threshold = 0.0;
  int threads = 0;
};

// Throws std::invalid_argument for an operator or option that the basis's
// scheme does not take (words of the command line where it has them),
// BasisError for an orbit without values of the kind asked for, and
// Cancelled when `cancelled` answered true.
ComputedOperator compute_matrix(const ModuleBasis& basis, const MatrixRequest& request,
                                const std::function<bool()>& cancelled);

}  // namespace spme::python
