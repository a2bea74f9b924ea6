#include "basis/deck_writer.hpp"

#include <charconv>

#include "basis/basis.hpp"
#include "basis/validation.hpp"
#include "records/fields.hpp"
#include "records/format.hpp"
#include "records/record_error.hpp"
#include "records/record_io.hpp"
#include "records/units.hpp"
#include "support/atomic_files.hpp"

namespace spme {
namespace {

constexpr int max_set_orbits = 99;
constexpr const char* elsewhere = "; spme compute takes bases of any size";

// The unit the decks are rendered on, in memory; it is closed again however
// the rendering ends.
constexpr int deck_unit = 1;
struct MemoryUnit {
  MemoryUnit(const char* name, std::string& sink) { units().open_output(deck_unit, OutputUnit::to_memory(name, sink)); }
  ~MemoryUnit() {
    // Memory takes every byte, so closing cannot fail in a way to report.
    try {
      units().close(deck_unit);
    } catch (const RecordError&) {
    }
  }
  MemoryUnit(const MemoryUnit&) = delete;
  MemoryUnit& operator=(const MemoryUnit&) = delete;
};

// A deck field of two columns holds -9 to 99.
bool fits_two_columns(int value) { return value >= -9 && value <= 99; }

std::string set_name(std::size_t index) { return "set " + std::to_string(index + 1); }

// Refuses what the deck's fields cannot hold, rather than let the record
// layer write asterisks or round a value.
void check_fits(const DeckBasis& set, std::size_t index) {
  const std::string where = set_name(index);
  if (set.orbits.size() > max_set_orbits)
    throw BasisError(set.source, 0, 0,
                     std::string(where)
                         .append(" has ")
                         .append(std::to_string(set.orbits.size()))
                         .append(" orbits, more than the 99 a deck set holds")
                         .append(elsewhere));
  for (const Orbit& orbit : set.orbits) {
    const std::pair<const char*, int> fields[] = {{"n", orbit.n}, {"l", orbit.l}, {"jh", orbit.jh}, {"mh", orbit.mh}};
    for (const auto& [name, value] : fields) {
      if (!fits_two_columns(value))
        throw BasisError(set.source, 0, 0,
                         std::string(where)
                             .append(": orbit ")
                             .append(orbit_description(orbit))
                             .append(": ")
                             .append(name)
                             .append(" = ")
                             .append(std::to_string(value))
                             .append(" does not fit the deck's two-column field")
                             .append(elsewhere));
    }
  }
  for (std::size_t i = 0; i < set.values.size(); ++i) {
    const double value = set.values[i];
    std::string field;
    render_fixed(field, value, 10, 5);
    const std::optional<double> back = parse_real(field, 5);
    if (field.find('*') != std::string::npos || !back || *back != value) {
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, value).ptr;
      throw BasisError(set.source, 0, 0,
                       std::string(where)
                           .append(": orbit ")
                           .append(orbit_description(set.orbits[i]))
                           .append(": the value ")
                           .append(text, end)
                           .append(" does not fit the deck's F10.5 field (ten columns, five decimals)"));
    }
  }
}

std::vector<Value> orbit_values(const std::vector<Orbit>& orbits) {
  std::vector<Value> values;
  for (const Orbit& orbit : orbits) {
    values.emplace_back(orbit.n);
    values.emplace_back(orbit.l);
    values.emplace_back(orbit.jh);
    values.emplace_back(orbit.mh);
  }
  return values;
}

}  // namespace

DeckTexts render_decks(const DeckContents& contents) {
  std::array<DeckBasis, 4> sets{};
  if (contents.sets.size() > sets.size()) throw BasisError("deck", 0, 0, "a deck holds at most four sets");
  for (std::size_t s = 0; s < contents.sets.size(); ++s) {
    check_fits(contents.sets[s], s);
    sets[s] = contents.sets[s];
    sets[s].values.resize(sets[s].orbits.size(), 0.0);
  }
  const auto count = [&](std::size_t s) { return static_cast<int>(sets[s].orbits.size()); };
  const Format orbit_format("(7(2X,4I2))");
  DeckTexts texts;
  {
    MemoryUnit unit("tamu.dat", texts.pass_one);
    write_records(deck_unit, Format("(6I2)"),
                  {count(0), count(1), count(2), count(3), contents.phase_flag, contents.spin_extent_flag});
    // Every set takes its orbit records and its value records, an empty set
    // one (blank) record of each.
    for (const DeckBasis& set : sets) {
      write_records(deck_unit, orbit_format, orbit_values(set.orbits));
      std::vector<Value> values(set.values.begin(), set.values.end());
      write_records(deck_unit, Format("(7F10.5)"), values);
    }
  }
  {
    MemoryUnit unit("tamur.dat", texts.pass_two);
    write_records(deck_unit, Format("(5I2)"), {count(0), count(1), count(2), count(3), contents.phase_flag});
    // Pass two reads no record at all for an empty set.
    for (const DeckBasis& set : sets)
      if (!set.orbits.empty()) write_records(deck_unit, orbit_format, orbit_values(set.orbits));
  }
  return texts;
}

void write_decks(const std::filesystem::path& dir, const DeckTexts& texts, bool replace) {
  // Said here with the way out; the atomic write refuses again, in case a
  // deck appears meanwhile.
  std::error_code ignored;
  if (!replace)
    for (const char* name : {"tamu.dat", "tamur.dat"})
      if (std::filesystem::exists(std::filesystem::symlink_status(dir / name, ignored)))
        throw FileError((dir / name).string(), "exists; not overwritten (--force replaces it)");
  write_files_together({{dir / "tamu.dat", texts.pass_one}, {dir / "tamur.dat", texts.pass_two}},
                       replace ? Existing::replace : Existing::refuse);
}

}  // namespace spme
