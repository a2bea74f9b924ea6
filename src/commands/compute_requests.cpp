/*
 * Builds the engines' requests from the resolved run or set and the parsed options: one standard
 * request per run, one element request per set.
 */
#include "commands/compute_requests.hpp"

namespace spme {

StandardRequest standard_request(const ComputedRun& run, const ComputeOptions& options) {
  StandardRequest request;
  request.scheme = run.scheme;
  request.operators = options.standard;
  request.phase = run.radial_phase;
  request.convention = run.convention;
  request.length = run.length;
  // Without --threshold the standard operators keep every element, threshold 0.
  request.threshold = options.threshold.value_or(0.0);
  request.threads = options.threads;
  return request;
}

ElementRequest element_request(const ComputedSet& set, const ComputeOptions& options) {
  ElementRequest request;
  request.values = options.values;
  request.operators = set.wanted;
  request.thresholds = batch_thresholds();
  // Per-operator defaults, replaced by a single --threshold for every operator when one is given.
  if (options.threshold) request.thresholds.fill(*options.threshold);
  request.radial_phase = set.radial_phase;
  request.sx_only = set.sx_only;
  request.threads = options.threads;
  return request;
}

}  // namespace spme
