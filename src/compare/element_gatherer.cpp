/*
 * Collects the elements read from any output into one listing per set and operator component. Each
 * element is checked against its set's orbit count as it arrives. finish then sorts each listing
 * by row and column, rejects repeated positions and groups the listings by set in ascending order.
 * All add calls must come before finish, which consumes the gatherer. `listings_` keeps the
 * listings in the order first seen and `index_` maps a set and component name to a position there.
 * A cache of the last listing used skips that lookup for runs of elements of the same listing.
 */
#include <algorithm>
#include <numeric>

#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"
#include "output/component_name.hpp"
#include "records/record_error.hpp"

namespace spme {

// The cache compares the raw label and mu. On a miss, the key is the set with the component name
// built from label and mu. A position is stored rather than a reference because `listings_` grows.
ReadListing& ElementGatherer::listing(int set, const std::string& label, std::optional<int> mu) {
  if (have_last_ && last_set_ == set && last_mu_ == mu && last_label_ == label) return listings_[last_].second;
  const std::string name = component_name(ComputedOperator{.label = label, .threshold = 0.0, .elements = {}, .mu = mu});
  // Inserts the next position only when the key is new; otherwise the existing position is found.
  const auto [at, added] = index_.try_emplace({set, name}, listings_.size());
  if (added) listings_.emplace_back(set, ReadListing{.label = name, .entries = {}, .first_record = 0});
  have_last_ = true;
  last_ = at->second;
  last_set_ = set;
  last_label_ = label;
  last_mu_ = mu;
  return listings_[last_].second;
}

void ElementGatherer::add(int set, const std::string& label, std::optional<int> mu, const Entry& entry,
                          std::string text, long line) {
  // A label is printed in every line about its elements: one with bytes a
  // terminal would take as commands is no label compute writes.
  if (std::any_of(label.begin(), label.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL.
        return byte < 0x20 || byte == 0x7f;
      }))
    throw OutputError(file_, line, "the operator " + quoted_field(label) + " holds control characters");
  // The largest basis of the set is used, so with two bases of different sizes, positions up to
  // the larger count pass.
  const std::size_t count = orbit_count(bases_, set);
  const auto fail = [&](const std::string& problem) {
    throw OutputError(file_, line, "set " + std::to_string(set) + " " + label + ": " + problem);
  };
  if (count == 0) fail("an element of a set that the basis does not hold");
  // Rows and columns count from 1: with 30 orbits, 1 to 30 pass and 0 or 31 fail.
  const auto inside = [count](int k) { return k >= 1 && static_cast<std::size_t>(k) <= count; };
  if (!inside(entry.row) || !inside(entry.column))
    fail("element (" + std::to_string(entry.row) + "," + std::to_string(entry.column) + ") outside the " +
         std::to_string(count) + " orbits of the set");
  ReadListing& read = listing(set, label, mu);
  read.entries.push_back(entry);
  read.value_texts.push_back(std::move(text));
}

// Callable only on an rvalue, because the listings are moved out.
ComparedSide ElementGatherer::finish() && {
  ComparedSide side;
  std::vector<std::size_t> order;
  for (auto& named : listings_) {
    // Named, not a structured binding: a lambda below captures the set.
    const int set = named.first;
    ReadListing& read = named.second;
    // Orders positions in the listing, so that entries and value texts can be moved in the same
    // order.
    const auto before = [&](std::size_t x, std::size_t y) {
      const Entry& a = read.entries[x];
      const Entry& b = read.entries[y];
      return a.row < b.row || (a.row == b.row && a.column < b.column);
    };
    order.resize(read.entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The writers give every matrix row by row: sorted already, as a rule.
    if (!std::is_sorted(order.begin(), order.end(), before)) {
      // A stable sort, so elements at the same position keep their read order.
      std::stable_sort(order.begin(), order.end(), before);
      ReadListing sorted{.label = read.label, .entries = {}, .first_record = 0};
      for (const std::size_t k : order) {
        sorted.entries.push_back(read.entries[k]);
        sorted.value_texts.push_back(std::move(read.value_texts[k]));
      }
      read = std::move(sorted);
    }
    for (std::size_t k = 1; k < read.entries.size(); ++k) {
      const Entry& e = read.entries[k];
      if (e.row == read.entries[k - 1].row && e.column == read.entries[k - 1].column)
        throw OutputError(file_, 0,
                          "set " + std::to_string(set) + " " + read.label + ": element (" + std::to_string(e.row) +
                              "," + std::to_string(e.column) + ") given twice");
    }
    // A linear search for the set's group. Listings of one set are appended in the order they were
    // first seen.
    auto in_side = std::find_if(side.begin(), side.end(), [set = set](const ComparedSet& s) { return s.set == set; });
    if (in_side == side.end()) {
      side.push_back(ComparedSet{.set = set, .orbit_count = std::nullopt, .orbits = std::nullopt, .listings = {}});
      in_side = side.end() - 1;
    }
    in_side->listings.push_back(std::move(read));
  }
  // Sets end up ascending, and each set's listings keep their order.
  std::stable_sort(side.begin(), side.end(), [](const ComparedSet& x, const ComparedSet& y) { return x.set < y.set; });
  return side;
}

}  // namespace spme
