#pragma once
// Operators as a user types them on the command line: the batch run's
// labels (Y0 .. SZ, R) and the standard names (r^2Y_2, Jx, l.s, ...), taken
// as written or else without regard to case where that names one operator
// only. Case carries meaning here: JX is the batch run's and Jx the
// standard x component, so "jx" names neither; "y2" can only be Y2, "jz"
// only Jz.

#include <optional>
#include <string>
#include <string_view>

#include "core/operators.hpp"
#include "core/standard_operator.hpp"

namespace spme {

// One of the two kinds, the other empty.
struct NamedOperator {
  std::optional<BatchOperator> batch;
  std::optional<StandardOperator> standard;
};

// Which operator names a command accepts.
enum class OperatorNames : std::uint8_t {
  batch_only,  // the batch run's labels (show: the listings hold no other)
  any,         // the batch run's and the standard ones (compute --ops)
};

// The operator `name` stands for, or nothing with `error` set to one line:
// the name as written; else the one operator whose name equals it without
// regard to case; "operator \"jx\" is JX or Jx, by case: write one as it is
// written" when several do; a standard name's own problem ("the rank of
// \"y_13\" is above 12"); or "unknown operator \"Q2\"; did you mean Y2?"
// with the names one or two edits away, or the nearest known otherwise.
std::optional<NamedOperator> operator_named(std::string_view name, OperatorNames names, std::string& error);

}  // namespace spme
