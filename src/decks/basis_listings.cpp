/*
 * Rebuilds a run from its two files. The deck is read first on unit 1, and its set counts and
 * spin-extent flag then shape how the listing file is parsed on unit 2. The listings are finally
 * matched to each set's orbits by operator label. Each unit is opened and scoped inside its own
 * block, so unit 1 is released before unit 2 is opened.
 */
#include "decks/basis_listings.hpp"

#include "core/operators.hpp"

#include <algorithm>

#include "records/unit_scope.hpp"
#include "records/units.hpp"
#include "support/paths.hpp"

namespace spme {

std::vector<std::string> operator_labels(DeckKind kind, bool sx_only) {
  std::vector<std::string> labels;
  // The listed operators form a set tested by index, so the labels come out in the order of the
  // batch_operators table, whatever order the set was built in.
  const BatchOperatorSet listed = listed_batch_operators(kind == DeckKind::pass_two ? 2 : 1, sx_only);
  for (const BatchOperatorInfo& op : batch_operators)
    if (listed.test(index_of(op.id))) labels.emplace_back(op.label);
  return labels;
}

BasisListings read_basis_listings(const std::string& dir, DeckKind kind) {
  BasisListings basis;
  basis.kind = kind;
  basis.deck_file = path_in(dir, deck_file_name(kind));
  basis.listing_file = path_in(dir, listing_file_name(kind));

  Deck deck;
  {
    units().open_input(1, InputUnit::open_file(basis.deck_file));
    const UnitScope scope(1);
    deck = read_deck(1, kind);
  }
  // A failed deck holds only what was read before the failure; rethrowing stops the listing file
  // from being parsed against a partial shape.
  if (deck.failure) throw *deck.failure;

  // The shape tells the listing reader each set's orbit count and whether SY and SZ are left out.
  ListingShape shape{.sx_only = deck.sx_only()};
  for (std::size_t s = 0; s < deck.sets.size(); ++s) shape.counts[s] = deck.sets[s].count;
  ListingFile file;
  {
    units().open_input(2, InputUnit::open_file(basis.listing_file));
    const UnitScope scope(2);
    file = kind == DeckKind::pass_one ? read_pass_one_listings(2, shape) : read_pass_two_listings(2, shape);
  }

  const std::vector<std::string> labels = operator_labels(kind, deck.sx_only());
  for (std::size_t s = 0; s < deck.sets.size(); ++s) {
    // Empty sets are skipped, so `set` carries the deck's 1-based set number rather than the
    // position in `sets`.
    if (deck.sets[s].orbits.empty()) continue;
    BasisSet set{.set = static_cast<int>(s) + 1, .orbits = deck.sets[s].orbits, .operators = {}};
    for (const std::string& label : labels) {
      const auto& listed = file[s].listings;
      const auto found = std::find_if(listed.begin(), listed.end(),
                                      [&](const ReadListing& listing) { return listing.label == label; });
      // An operator with no listed entry (all of its elements negligible) becomes an empty entry
      // under its label, so each set always has one entry per label, in label order.
      set.operators.push_back(found != listed.end() ? *found : ReadListing{label, {}, 0});
    }
    basis.sets.push_back(std::move(set));
  }
  return basis;
}

}  // namespace spme
