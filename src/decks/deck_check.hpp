#pragma once
// The deck checker: reads a deck through the record layer as its pass does
// and reports what would end the run (errors, in the run's own words) and
// what the run accepts silently although the result is not what the physics
// wants (warnings).

#include <memory>
#include <string>
#include <vector>

#include "decks/deck.hpp"
#include "decks/finding.hpp"
#include "records/units.hpp"

namespace spme {

// Checks one deck; it is read on unit 1 and unit 2 receives the messages of
// the Gamma function while elements are counted; both are closed afterwards.
// Findings come in record order.
std::vector<Finding> check_deck(DeckKind kind, std::unique_ptr<InputUnit> deck);

// Checks "tamu.dat", then "tamur.dat", of `dir`: each deck on its own, so an
// error in one does not hide the findings of the other.
std::vector<Finding> check_directory(const std::string& dir);

}  // namespace spme
