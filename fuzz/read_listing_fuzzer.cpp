// Listing files as untrusted input: `spme show` and `spme diff` read files
// that may come from anywhere. The input is the bytes of one listing file.
//
// It is read as `spme diff` reads a file without its deck (the pass told
// from the file, pass one's orbit counts from its echo), and then by both
// readers under the shape found and under the widest shape, SY and SZ left
// out. Every read must end with listings or a RecordError naming the file in
// one line. What is read must hold what the readers promise: entries inside
// the lower triangle of their set in row-major order, a value text of 13
// columns for every entry; and the file compared with itself shows no
// difference at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "compare/listing_compare.hpp"
#include "compare/listing_file.hpp"
#include "records/record_error.hpp"
#include "records/units.hpp"

namespace {

using spme::fuzzing::require;

const std::string file_name = "povel.dat";

void check_listings(const spme::ListingFile& file) {
  for (const spme::SetListings& set : file) {
    for (const spme::ReadListing& listing : set.listings) {
      require(!listing.entries.empty(), "a listing read back has an entry");
      require(listing.value_texts.size() == listing.entries.size(), "every entry keeps its value text");
      const spme::Entry* previous = nullptr;
      for (std::size_t k = 0; k < listing.entries.size(); ++k) {
        const spme::Entry& entry = listing.entries[k];
        require(listing.value_texts[k].size() == 13, "a value text is the 13 columns of its field");
        require(entry.column >= 1 && entry.row >= entry.column && entry.row <= set.orbit_count,
                "an entry lies inside the lower triangle of its set");
        require(
            !previous || entry.row > previous->row || (entry.row == previous->row && entry.column > previous->column),
            "entries run row by row");
        previous = &entry;
      }
    }
  }
}

void check_failure(const spme::RecordError& failure) {
  const std::string_view text = failure.what();
  require(text.starts_with(file_name + ":"), "a malformed listing is reported naming its file");
  require(text.find('\n') == std::string_view::npos, "a diagnostic is one line");
}

spme::ComparedSide side_of(const spme::ListingFile& file) {
  spme::ComparedSide side;
  for (const spme::SetListings& set : file)
    side.push_back({.set = set.set, .orbit_count = set.orbit_count, .orbits = std::nullopt, .listings = set.listings});
  return side;
}

template <class Read>
void read_with(const std::string_view bytes, Read read) {
  spme::units().open_input(2, spme::InputUnit::from_memory(file_name, bytes));
  try {
    check_listings(read(2));
  } catch (const spme::RecordError& failure) {
    check_failure(failure);
  }
  spme::units().close(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  spme::ListingShape found;
  try {
    const spme::LooseListingFile loose = spme::read_listing_bytes(file_name, bytes);
    found = loose.shape;
    check_listings(loose.file);
    const spme::ComparedSide side = side_of(loose.file);
    const spme::Comparison self = spme::compare_sides(side, side, file_name, file_name, {});
    require(!self.differs && self.lines.empty(), "a listing compared with itself shows no difference");
    for (const spme::OperatorSummary& summary : self.summaries)
      require(summary.equal == summary.compared && summary.only_a == 0 && summary.only_b == 0,
              "every element of a listing equals itself");
  } catch (const spme::RecordError& failure) {
    check_failure(failure);
  }

  spme::ListingShape without_spin = found;
  without_spin.sx_only = true;
  read_with(bytes, [&](int unit) { return spme::read_pass_one_listings(unit, without_spin); });
  const spme::ListingShape widest{.counts = {99, 99, 99, 99}, .sx_only = false};
  read_with(bytes, [&](int unit) { return spme::read_pass_one_listings(unit, widest); });
  read_with(bytes, [&](int unit) { return spme::read_pass_two_listings(unit, widest); });
  return 0;
}
