/*
 * Builds the sets that compute works on, either from a deck pair or from basis operands. For a
 * deck, each non-empty set of tamu.dat or tamur.dat becomes a set carrying the deck's phase and
 * spin flags and only the wanted operators that deck lists. For operands, each basis becomes a set
 * numbered from 1, expanded from notation or read from a file, and carries the run's flags. Both
 * paths pass each set through require_values with a callback that places orbit k for diagnostics.
 */
#include "commands/compute_bases.hpp"

#include "decks/deck.hpp"
#include "elements/value_limits.hpp"
#include "support/file_error.hpp"
#include "support/paths.hpp"

namespace spme {
namespace {

// The operators of `wanted` that a set of one deck (or of both) computes.
BatchOperatorSet operators_of(const BatchOperatorSet& wanted, bool pass_two_only, bool pass_one_only) {
  // The listing selector is 2 for a pass-two deck, 1 for a pass-one deck and 0 for both; the
  // result keeps only the wanted operators in that listing.
  return wanted & listed_batch_operators(pass_two_only ? 2 : pass_one_only ? 1 : 0, false);
}

bool wants_pass_one(const BatchOperatorSet& wanted) {
  BatchOperatorSet pass_one = wanted;
  // Only R is removed, so any other wanted operator means the pass-one deck must be read.
  pass_one.reset(index_of(BatchOperator::r));
  return pass_one.any();
}

void add_deck_sets(ComputedRun& run, const ComputeOptions& options, DeckKind kind) {
  const std::string file = path_in(*options.deck, deck_file_name(kind));
  const Deck deck = read_deck_file(file, kind);
  if (deck.failure) throw *deck.failure;
  // The flag leaves SY and SZ out of every set: asking for them would give
  // nothing without a word.
  if (kind == DeckKind::pass_one && deck.sx_only() && names_sy_or_sz(options))
    throw FileError(file, "the spin-extent flag is 1, which leaves out SY and SZ, and --ops names them");
  for (std::size_t s = 0; s < deck.sets.size(); ++s) {
    const DeckSet& read = deck.sets[s];
    if (read.orbits.empty()) continue;
    ComputedSet set;
    // Set numbers follow the position in the deck, counting from 1, so a skipped empty set leaves
    // a gap, e.g. sets 1 and 3.
    set.set = static_cast<int>(s) + 1;
    set.source = file;
    set.deck = file;
    set.orbits = read.orbits;
    set.radial_phase = deck.radial_phase();
    set.sx_only = deck.sx_only();
    set.wanted = operators_of(options.operators, kind == DeckKind::pass_two, kind == DeckKind::pass_one);
    require_values(set.orbits, set.set, file, options.values, [&](std::size_t k) {
      const FieldPlace place = orbit_field_place(read.orbit_record, static_cast<int>(k), OrbitField::whole);
      return std::pair<long, int>{place.record, place.columns.first};
    });
    run.sets.push_back(std::move(set));
  }
}

}  // namespace

ComputedRun gather_sets(const ComputeOptions& options) {
  ComputedRun run;
  run.values = options.values;
  run.scheme = options.scheme;
  run.radial_phase = options.radial_phase_kind;
  run.convention = options.convention;
  run.length = options.length;
  if (options.deck) {
    if (wants_pass_one(options.operators)) add_deck_sets(run, options, DeckKind::pass_one);
    if (options.operators.test(index_of(BatchOperator::r))) add_deck_sets(run, options, DeckKind::pass_two);
    return run;
  }
  for (std::size_t k = 0; k < options.bases.size(); ++k) {
    const BasisOperand& operand = options.bases[k];
    ComputedSet set;
    set.set = static_cast<int>(k) + 1;
    set.source = operand.text;
    // The line of each orbit of a basis file, for the diagnostics.
    std::vector<long> lines;
    if (operand.is_file) {
      for (const BasisEntry& entry : read_basis_entries(operand.text)) {
        set.orbits.push_back(entry.orbit);
        lines.push_back(entry.line);
      }
    } else {
      set.orbits = parse_basis_notation(operand.text, options.projections);
    }
    // In the j scheme only each shell's first orbit is kept.
    if (options.scheme == Scheme::j) set.orbits = one_orbit_per_orbital(set.orbits);
    set.radial_phase = options.radial_phase;
    set.sx_only = options.sx_only;
    set.wanted = operators_of(options.operators, false, false);
    require_values(set.orbits, set.set, operand.is_file ? operand.text : std::string("basis"), options.values,
                   [&](std::size_t at) {
                     return std::pair<long, int>{lines.empty() ? 0 : lines[at], 0};
                   });
    run.sets.push_back(std::move(set));
  }
  return run;
}

}  // namespace spme
