/*
 * Builds the Python module's ModuleBasis from one of four sources: basis notation, a basis file,
 * one set of a pass-one or pass-two deck, or an orbit table. Each builder fills the scheme,
 * origin, source and orbits, then the two half-basis flags. The file and deck builders also record
 * a place per orbit for diagnostics; the j-scheme clears these once the orbits are collapsed to
 * one per orbital. A deck basis is always half-scheme and takes its flags from the deck, not from
 * arguments. state_label then names a row of a finished basis.
 */
#include "python/bases.hpp"

#include <stdexcept>

#include "core/orbit_label.hpp"
#include "decks/deck.hpp"
#include "support/file_error.hpp"
#include "support/paths.hpp"

namespace spme::python {
namespace {

// Both flags mean something only in the half scheme, so any other scheme with either flag set is
// refused before anything is parsed or read.
void check_flags(Scheme scheme, bool phase_flag, bool spin_extent) {
  if (scheme != Scheme::half && (phase_flag || spin_extent))
    throw std::invalid_argument(
        "phase_flag and spin_extent belong to the batch run's half-basis (scheme=\"half\"); the standard operators "
        "take radial_phase");
}

}  // namespace

ModuleBasis basis_from_notation(std::string_view notation, Scheme scheme, std::optional<Projections> projections,
                                bool phase_flag, bool spin_extent) {
  check_flags(scheme, phase_flag, spin_extent);
  if (scheme == Scheme::j && projections)
    throw std::invalid_argument(
        "projections applies to the m-scheme and the half-basis: the j-scheme has one orbital "
        "per n l j");
  // Only an explicit Projections::all is refused here. An empty optional passes both checks and
  // takes the scheme's default below.
  if (scheme == Scheme::half && projections == Projections::all)
    throw std::invalid_argument(
        "projections all: the batch run's operators are made for m > 0 only; the m-scheme holds every "
        "projection (scheme=\"m\")");
  const Projections wanted = projections.value_or(default_projections(scheme));
  ModuleBasis basis;
  basis.scheme = scheme;
  basis.origin = Origin::notation;
  basis.source = std::string(notation);
  basis.orbits = parse_basis_notation(notation, wanted);
  // Notation never records places, so only the orbits need collapsing.
  if (scheme == Scheme::j) basis.orbits = one_orbit_per_orbital(basis.orbits);
  basis.phase_flag = phase_flag;
  basis.spin_extent = spin_extent;
  return basis;
}

ModuleBasis basis_from_file(const std::string& path, Scheme scheme, bool phase_flag, bool spin_extent) {
  check_flags(scheme, phase_flag, spin_extent);
  ModuleBasis basis;
  basis.scheme = scheme;
  basis.origin = Origin::file;
  basis.source = path;
  std::vector<BasisEntry> entries;
  try {
    entries = read_basis_entries(path);
  } catch (const BasisError& failure) {
    // A file that cannot be read (a failure without a line to point at) is
    // the file system's, as when a deck cannot be opened: the same words,
    // raised as OSError.
    if (failure.line() != 0) throw;
    // Drops the first path.size() + 2 characters of the message, the path and the two characters
    // after it, since FileError is given the path separately.
    throw FileError(path, std::string(failure.what()).substr(path.size() + 2));
  }
  for (const BasisEntry& entry : entries) {
    basis.orbits.push_back(entry.orbit);
    // A basis file gives only a line, so each orbit's column is 0.
    basis.places.emplace_back(entry.line, 0);
  }
  if (scheme == Scheme::j) {
    basis.orbits = one_orbit_per_orbital(basis.orbits);
    // Once collapsed, the orbits no longer match the file's lines one to one, so the places are
    // cleared.
    basis.places.clear();
  }
  basis.phase_flag = phase_flag;
  basis.spin_extent = spin_extent;
  return basis;
}

ModuleBasis basis_from_deck(const std::string& directory, bool pass_two, int set) {
  if (set < 1 || set > 4) throw std::invalid_argument("a deck holds sets 1 to 4");
  const DeckKind kind = pass_two ? DeckKind::pass_two : DeckKind::pass_one;
  const std::string path = path_in(directory, deck_file_name(kind));
  const Deck deck = read_deck_file(path, kind);
  // A read failure is carried inside the returned deck and is rethrown here.
  if (deck.failure) throw *deck.failure;
  const DeckSet& read = deck.sets[static_cast<std::size_t>(set - 1)];
  ModuleBasis basis;
  basis.scheme = Scheme::half;
  basis.origin = Origin::deck;
  basis.source = path;
  basis.set = set;
  basis.orbits = read.orbits;
  basis.phase_flag = deck.radial_phase();
  basis.spin_extent = deck.sx_only();
  for (std::size_t k = 0; k < read.orbits.size(); ++k) {
    // k counts from 0 within the set's orbit record. Each place is the record and first column of
    // that orbit's whole field.
    const FieldPlace place = orbit_field_place(read.orbit_record, static_cast<int>(k), OrbitField::whole);
    basis.places.emplace_back(place.record, place.columns.first);
  }
  return basis;
}

ModuleBasis basis_from_table(std::vector<Orbit> orbits, Scheme scheme, std::string source, int set, bool phase_flag,
                             bool spin_extent) {
  check_flags(scheme, phase_flag, spin_extent);
  ModuleBasis basis;
  basis.scheme = scheme;
  basis.origin = Origin::table;
  basis.orbits = std::move(orbits);
  basis.source = std::move(source);
  basis.set = set;
  basis.phase_flag = phase_flag;
  basis.spin_extent = spin_extent;
  return basis;
}

std::string state_label(const ModuleBasis& basis, std::size_t k) {
  std::string label = orbit_label(basis.orbits[k]);
  // Cuts the label at its first space, so "0d5/2 m=3/2" becomes "0d5/2". With no space, find gives
  // npos; std::min clamps it to the size, so nothing is erased and nothing throws.
  if (basis.scheme == Scheme::j) label.erase(std::min(label.size(), label.find(' ')));
  return label;
}

}  // namespace spme::python
