/*
 * Turns a MatrixRequest into one operator's matrix by checking the request against the basis's
 * scheme and handing it to one of two engines. compute_matrix runs the checks that hold for every
 * scheme, then sends a half-basis to batch_matrix and an m- or j-scheme basis to standard_matrix.
 * Each path refuses, with std::invalid_argument, the options its engine does not take, and points
 * to the other scheme when the name belongs there. It then confirms the orbits carry values of the
 * kind asked for and fills the engine's own request. Both engines are asked for one operator, so
 * the first entry of their result is the answer.
 */
#include "python/matrices.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/operators.hpp"
#include "elements/engine.hpp"
#include "elements/standard_engine.hpp"
#include "elements/value_limits.hpp"
#include "support/parallel_for.hpp"

namespace spme::python {
namespace {

[[noreturn]] void refuse(const std::string& problem) { throw std::invalid_argument(problem); }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

void check_common(const MatrixRequest& request) {
  // Written as !(x >= 0) so that a NaN threshold fails the comparison and is refused; isfinite
  // then refuses +infinity. A threshold of 0 passes.
  if (!(request.threshold >= 0) || !std::isfinite(request.threshold))
    refuse("threshold takes a finite magnitude of 0 or more");
  // The length must be strictly positive and finite: 0, a negative value, NaN and infinity are all
  // refused.
  if (!(request.length > 0) || !std::isfinite(request.length))
    refuse("length takes an oscillator length in fm above 0");
  if (request.threads < 0 || request.threads > max_threads) refuse("threads takes 0 (every core) or 1 to 1024");
}

OrbitPlace places_of(const ModuleBasis& basis) {
  // A basis without places answers {0, 0} for every index instead of indexing an empty vector. The
  // lambda holds the basis by reference, so it may not outlive the call it is made for.
  return [&basis](std::size_t k) { return basis.places.empty() ? std::pair<long, int>{0, 0} : basis.places[k]; };
}

ComputedOperator batch_matrix(const ModuleBasis& basis, const MatrixRequest& request,
                              const std::function<bool()>& cancelled) {
  // When the label lookup fails, the name is parsed as a standard operator only to choose the
  // message: a valid standard name is told it belongs to the m- or j-scheme, and any other name
  // gets the parser's own error with the batch labels.
  const std::optional<BatchOperator> op = batch_operator_by_label(request.name);
  if (!op) {
    std::string error;
    if (parse_standard_operator(request.name, error))
      refuse(quoted(request.name) +
             " is a standard operator, of the m- or j-scheme; a half-basis takes the batch run's (" +
             std::string(batch_operator_labels) + ")");
    refuse(error + " (a half-basis takes " + std::string(batch_operator_labels) + ")");
  }
  if (request.reduced) refuse("reduced elements are the j-scheme's; a half-basis has the batch run's operators");
  if (request.mu) refuse("mu: the batch run's operators have no components; leave mu out");
  // Compared exactly with the default 1.0, so any other length is refused, however close.
  if (request.length != 1.0) refuse("length applies to the standard operators; the batch run's take the length 1");
  if (request.phase != RadialPhase::origin)
    refuse(
        "radial_phase applies to the standard operators; a half-basis carries the decks' phase flag "
        "(phase_flag)");
  // With the spin-extent flag set, the engine computes SX only (sx_only below), so SY and SZ are
  // refused before any work is done.
  if (basis.spin_extent && (*op == BatchOperator::sy || *op == BatchOperator::sz))
    refuse("the spin-extent flag is 1, which leaves out SY and SZ, and operator names " + request.name);
  require_values(basis.orbits, basis.set, basis.diagnostic_source(), request.values, places_of(basis));
  ElementRequest element_request;
  element_request.values = request.values;
  // A set holding just this operator's bit, so the engine returns exactly one ComputedOperator.
  element_request.operators = BatchOperatorSet{}.set(index_of(*op));
  element_request.thresholds.fill(request.threshold);
  // The radial phase comes from the basis's flag; request.phase was already required to be origin
  // above.
  element_request.radial_phase = basis.phase_flag;
  element_request.sx_only = basis.spin_extent;
  element_request.threads = request.threads;
  element_request.cancelled = cancelled;
  std::vector<ComputedOperator> computed = compute_elements(basis.orbits, element_request);
  // at(0) throws rather than reading past the end if the engine returned nothing.
  return std::move(computed.at(0));
}

ComputedOperator standard_matrix(const ModuleBasis& basis, const MatrixRequest& request,
                                 const std::function<bool()>& cancelled) {
  std::string error;
  const std::optional<StandardOperator> op = parse_standard_operator(request.name, error);
  if (!op) {
    if (batch_operator_by_label(request.name))
      refuse(quoted(request.name) + " is one of the batch run's operators (" + std::string(batch_operator_labels) +
             "), which live in its half-basis: spme.basis(..., scheme=\"half\")");
    refuse(error);
  }
  // Only exact values reach the standard engine, which is why the value check below is always made
  // for exact.
  if (request.values != ValueKind::exact)
    refuse("values=\"legacy\" is the batch run's arithmetic; the standard operators are exact only");
  const std::string name = name_of(*op);
  // In the j-scheme the caller must ask for reduced elements, and only an operator with a tensor
  // rank has them.
  if (basis.scheme == Scheme::j) {
    if (!request.reduced) refuse("a j-scheme basis has reduced elements: spme.reduced(basis, " + quoted(name) + ")");
    if (!tensor_rank(*op)) refuse(name + " is no spherical tensor and has no reduced elements: take an m-scheme basis");
  } else {
    if (request.reduced) refuse("reduced elements need a j-scheme basis: spme.basis(..., scheme=\"j\")");
    const std::vector<int> mus = components(*op);
    if (has_components(*op)) {
      if (!request.mu)
        refuse("mu: " + name + " has the components mu = " + std::to_string(mus.front()) + ".." +
               std::to_string(mus.back()) + "; give one");
      // The messages give the first and last entries of the list as the range; a mu missing from
      // the list is refused, so if the components run -2..2, a mu of 3 fails here.
      if (std::find(mus.begin(), mus.end(), *request.mu) == mus.end())
        refuse("mu: " + name + " has no component mu = " + std::to_string(*request.mu) + " (its are " +
               std::to_string(mus.front()) + ".." + std::to_string(mus.back()) + ")");
    } else if (request.mu) {
      refuse("mu: " + name + " has no components; leave mu out");
    }
  }
  require_values(basis.orbits, basis.set, basis.diagnostic_source(), ValueKind::exact, places_of(basis));
  StandardRequest standard;
  standard.scheme = basis.scheme;
  standard.operators = {*op};
  standard.phase = request.phase;
  standard.convention = request.convention;
  standard.length = request.length;
  standard.threshold = request.threshold;
  standard.threads = request.threads;
  standard.component = request.mu;
  standard.cancelled = cancelled;
  std::vector<ComputedOperator> computed = compute_standard_elements(basis.orbits, standard);
  return std::move(computed.at(0));
}

}  // namespace

ComputedOperator compute_matrix(const ModuleBasis& basis, const MatrixRequest& request,
                                const std::function<bool()>& cancelled) {
  check_common(request);
  // Only a half-basis takes the batch path; the m- and j-schemes both take the standard path.
  if (basis.scheme == Scheme::half) return batch_matrix(basis, request, cancelled);
  return standard_matrix(basis, request, cancelled);
}

}  // namespace spme::python
