#pragma once
// What `spme compute` asks the engines for, set by set: one place for the
// requests of the computation and of the estimate of its output.

#include "commands/compute_options.hpp"
#include "elements/computed.hpp"
#include "elements/engine.hpp"
#include "elements/standard_engine.hpp"

namespace spme {

// The standard operators' request, the same for every set of the run.
StandardRequest standard_request(const ComputedRun& run, const ComputeOptions& options);

// The batch run's operators' request for one set.
ElementRequest element_request(const ComputedSet& set, const ComputeOptions& options);

}  // namespace spme
