// A listing file read without its deck: the pass is told from the file, the
// orbit counts of pass one from its orbit echo, and the listings come out as
// they do when the deck gives the counts; for every reference run, among
// them sets of 99 orbits (echo and projection table over several records),
// empty sets and the messages of the Gamma function.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/listing_file.hpp"
#include "decks/basis_listings.hpp"
#include "records/record_error.hpp"
#include "support/test_support.hpp"

namespace spme::testing {
namespace {

// Two listings agree when they have the same label, the same first record, and, element by
// element, the same row, column and printed text. The numeric values are covered only through
// their text.
void expect_same_listings(const spme::ReadListing& deckless, const spme::ReadListing& with_deck) {
  EXPECT_EQ(deckless.label, with_deck.label);
  EXPECT_EQ(deckless.first_record, with_deck.first_record);
  ASSERT_EQ(deckless.entries.size(), with_deck.entries.size()) << deckless.label;
  for (std::size_t k = 0; k < deckless.entries.size(); ++k) {
    EXPECT_EQ(deckless.entries[k].row, with_deck.entries[k].row);
    EXPECT_EQ(deckless.entries[k].column, with_deck.entries[k].column);
    EXPECT_EQ(deckless.value_texts[k], with_deck.value_texts[k]);
  }
}

TEST(ReadListingFile, PassOneCountsComeFromTheEchoAndGiveTheListingsTheDeckGives) {
  for (const fs::path& run : deck_folders({reference_runs})) {
    SCOPED_TRACE(run.filename().string());
    // povel1.dat is read with no deck. The deck is read separately only to supply the expected
    // counts and listings.
    const spme::LooseListingFile loose = spme::read_listing_file((run / "povel1.dat").string());
    ASSERT_EQ(loose.kind, DeckKind::pass_one);
    const spme::BasisListings basis = spme::read_basis_listings(run.string(), DeckKind::pass_one);
    // loose.file is indexed by set number minus one, and four sets are checked.
    for (int s = 0; s < 4; ++s) {
      const auto with_deck = std::find_if(basis.sets.begin(), basis.sets.end(),
                                          [&](const spme::BasisSet& set) { return set.set == s + 1; });
      const auto& set = loose.file[static_cast<std::size_t>(s)];
      // A set the deck does not have must come out with zero orbits and no listings.
      if (with_deck == basis.sets.end()) {
        EXPECT_EQ(set.orbit_count, 0) << "set " << s + 1;
        EXPECT_TRUE(set.listings.empty());
        continue;
      }
      EXPECT_EQ(set.orbit_count, static_cast<int>(with_deck->orbits.size())) << "set " << s + 1;
      std::vector<spme::ReadListing> listed;
      // Operators the deck gives with no entries have no listing in the file, so they are dropped
      // before the two are paired.
      for (const auto& op : with_deck->operators)
        if (!op.entries.empty()) listed.push_back(op);
      ASSERT_EQ(set.listings.size(), listed.size());
      for (std::size_t k = 0; k < listed.size(); ++k) expect_same_listings(set.listings[k], listed[k]);
    }
  }
}

// Pass two has no orbit echo, so only listings are checked. The listings of all sets are joined in
// file order and paired with the first operator of each deck set that has entries.
TEST(ReadListingFile, PassTwoListingsAreTakenInFileOrder) {
  for (const fs::path& run : deck_folders({reference_runs})) {
    SCOPED_TRACE(run.filename().string());
    const spme::LooseListingFile loose = spme::read_listing_file((run / "povel2.dat").string());
    ASSERT_EQ(loose.kind, DeckKind::pass_two);
    const spme::BasisListings basis = spme::read_basis_listings(run.string(), DeckKind::pass_two);
    std::vector<spme::ReadListing> deckless;
    for (const auto& set : loose.file) deckless.insert(deckless.end(), set.listings.begin(), set.listings.end());
    std::vector<spme::ReadListing> with_deck;
    for (const auto& set : basis.sets)
      if (!set.operators.front().entries.empty()) with_deck.push_back(set.operators.front());
    ASSERT_EQ(deckless.size(), with_deck.size());
    for (std::size_t k = 0; k < deckless.size(); ++k) expect_same_listings(deckless[k], with_deck[k]);
  }
}

TEST(ReadListingFile, AnEmptyFileIsAPassTwoFileWithoutListings) {
  // Zero bytes are classed as pass two, so an empty file reads as sets without listings and is not
  // an error.
  const spme::LooseListingFile loose = spme::read_listing_bytes("povel2.dat", "");
  EXPECT_EQ(loose.kind, DeckKind::pass_two);
  for (const auto& set : loose.file) EXPECT_TRUE(set.listings.empty());
}

TEST(ReadListingFile, AFileOfNeitherLayoutIsARecordError) {
  struct Case {
    const char* bytes;
    const char* diagnostic;
  };
  const std::vector<Case> cases = {
      {"garbage\n", "povel1.dat:1: the orbit echo of set 1: record of 7 columns where 0 were expected"},
      {" 1 1 2 2\n", "povel1.dat:1: the orbit echo of set 1: record of 8 columns where 0 were expected"},
      {"\n\n\n", "povel1.dat:4: end of file while a record was needed for the orbit echo of set 2"},
  };
  for (const Case& c : cases) {
    try {
      spme::read_listing_bytes("povel1.dat", c.bytes);
      ADD_FAILURE() << "no error for " << c.bytes;
    } catch (const spme::RecordError& error) {
      // The whole message is compared, so its wording is part of what is tested.
      EXPECT_EQ(std::string(error.what()), c.diagnostic);
    }
  }
}

}  // namespace
}  // namespace spme::testing
