#pragma once
// The options of `spme compute`.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basis/basis.hpp"
#include "core/operators.hpp"
#include "elements/computed.hpp"

namespace spme {

enum class ComputeFormat { csv, json, mtx, hdf5 };

// One set's basis: shells in the notation, or a basis file.
struct BasisOperand {
  bool is_file = false;
  std::string text;  // the notation, or the file's path
};

struct ComputeOptions {
  std::vector<BasisOperand> bases;  // one set each, in the order given
  std::optional<std::string> deck;  // --deck DIR instead of bases
  Projections projections = Projections::positive;
  bool radial_phase = false;  // --phase
  bool sx_only = false;       // --spin-extent
  BatchOperatorSet operators = all_batch_operators();
  bool operators_given = false;     // --ops named them
  std::optional<double> threshold;  // one for every operator; default: the batch run's
  int threads = 0;                  // 0: every core
  std::string output = "-";         // "-": standard output
  bool force = false;               // --force: an existing output is replaced
  ComputeFormat format = ComputeFormat::csv;
  int deflate = 0;  // --deflate 1..9: HDF5 datasets compressed; 0: not
  ValueKind values = ValueKind::exact;
  // The standard operators (--ops with standard names) and their scheme
  // and conventions.
  std::vector<StandardOperator> standard;
  Scheme scheme = Scheme::half;  // m when --ops names standard operators, unless --scheme says j
  RadialPhase radial_phase_kind = RadialPhase::origin;
  Convention convention = Convention::edmonds;
  double length = 1.0;
};

// The operators --ops names: the batch run's labels, or standard names,
// never both.
struct OperatorList {
  BatchOperatorSet batch;
  std::vector<StandardOperator> standard;
};

// Throws UsageError.
ComputeOptions parse_compute_options(std::span<const std::string_view> args);

// Whether --ops names SY or SZ, which the spin-extent flag leaves out.
bool names_sy_or_sz(const ComputeOptions& options);

// "Y0,JX,R" or "r^2Y_2 J" (any mix of commas and blanks), each name once.
OperatorList parse_operator_list(std::string_view list);

}  // namespace spme
