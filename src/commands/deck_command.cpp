// spme deck: the two decks of the batch run written from bases, one basis
// per set, given in the basis notation or as basis files.

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "basis/basis.hpp"
#include "basis/deck_writer.hpp"
#include "basis/notation.hpp"
#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "decks/deck_check.hpp"

namespace spme {
namespace {

// A value given by --value for the orbits that `selector` names.
struct ValueChoice {
  std::string selector;
  double value = 0.0;
};

// One set as the command line gives it, read once every option is known.
struct SetRequest {
  std::string text;  // notation, or a basis file's name
  bool from_file = false;
  std::vector<ValueChoice> values;
};

struct DeckRequest {
  std::vector<SetRequest> sets;
  Projections projections = Projections::positive;
  bool phase = false;
  bool spin_extent = false;
  std::string dir = ".";
  bool force = false;
};

DeckRequest parse_request(std::span<const std::string_view> args) {
  DeckRequest request;
  const auto add_set = [&](std::string_view text, bool from_file) {
    if (request.sets.size() == 4) throw UsageError("at most four bases, one per set");
    request.sets.push_back({std::string(text), from_file, {}});
  };
  const CommandOption options_table[] = {
      {"--file", true,
       [&](std::string_view path) {
         if (path.empty()) throw UsageError("--file needs a file name");
         add_set(path, true);
       }},
      {"--value", true,
       [&](std::string_view choice) {
         if (request.sets.empty()) throw UsageError("--value follows the basis whose orbits it gives values to");
         const std::size_t equals = choice.rfind('=');
         if (equals == std::string_view::npos || equals == 0)
           throw UsageError(
               std::string("--value takes SHELLS=X, as in 0p3/2=-18.5, not \"").append(choice).append("\""));
         request.sets.back().values.push_back(
             {std::string(choice.substr(0, equals)), parse_double_option("--value", choice.substr(equals + 1))});
       }},
      {"--projections", true,
       [&](std::string_view name) {
         const std::optional<Projections> projections = projections_named(name);
         if (!projections) throw UsageError("--projections takes positive or all");
         request.projections = *projections;
       }},
      {"--phase", false, [&](std::string_view) { request.phase = true; }},
      {"--spin-extent", false, [&](std::string_view) { request.spin_extent = true; }},
      {"--dir", true,
       [&](std::string_view dir) {
         if (dir.empty()) throw UsageError("--dir needs a directory");
         request.dir = std::string(dir);
       }},
      {"--force", false, [&](std::string_view) { request.force = true; }},
  };
  parse_options(args, options_table, [&](std::string_view operand) { add_set(operand, false); });
  if (request.sets.empty()) throw UsageError("no basis: give one to four, one per set");
  return request;
}

using OrbitKey = std::tuple<int, int, int, int>;
OrbitKey key_of(const Orbit& orbit) { return {orbit.n, orbit.l, orbit.jh, orbit.mh}; }

// The orbits a --value selector names: one orbit label ("0d5/2 m=3/2") or
// shells in the notation, every projection of them.
std::set<OrbitKey> selected_orbits(const std::string& selector) {
  const NotationSource where{"--value", 1, selector, true};
  std::vector<Orbit> orbits;
  if (selector.find("m=") != std::string::npos) {
    orbits.push_back(parse_orbit_label(where, 0, selector.size()));
  } else {
    orbits = parse_notation(where, Projections::all);
  }
  std::set<OrbitKey> keys;
  for (const Orbit& orbit : orbits) keys.insert(key_of(orbit));
  return keys;
}

DeckBasis read_set(const SetRequest& request, std::size_t index, Projections projections) {
  DeckBasis set;
  if (request.from_file) {
    set.source = request.text;
    for (const BasisEntry& entry : read_basis_entries(request.text)) {
      set.orbits.push_back(entry.orbit);
      set.values.push_back(entry.value.value_or(0.0));
    }
  } else {
    set.orbits = parse_basis_notation(request.text, projections);
    set.values.assign(set.orbits.size(), 0.0);
  }
  // Later choices override earlier ones, and a basis file's own values.
  for (const ValueChoice& choice : request.values) {
    const std::set<OrbitKey> selected = selected_orbits(choice.selector);
    bool matched = false;
    for (std::size_t i = 0; i < set.orbits.size(); ++i) {
      if (!selected.contains(key_of(set.orbits[i]))) continue;
      set.values[i] = choice.value;
      matched = true;
    }
    if (!matched)
      throw BasisError("--value", 0, 0,
                       std::string("\"")
                           .append(choice.selector)
                           .append("\" names no orbit of set ")
                           .append(std::to_string(index + 1)));
  }
  return set;
}

// The decks as spme check would read them: whatever it would report (a set
// mixing both parities, whose quadrupole and r² elements between them the
// run takes from a truncated sum; more listed elements than earlier listing
// files held) is refused here, so that a deck written is a deck the run
// treats right.
void refuse_what_check_reports(const DeckTexts& texts) {
  const std::pair<DeckKind, const std::string*> decks[] = {{DeckKind::pass_one, &texts.pass_one},
                                                           {DeckKind::pass_two, &texts.pass_two}};
  for (const auto& [kind, text] : decks) {
    const std::vector<Finding> findings = check_deck(kind, InputUnit::from_memory(deck_file_name(kind), *text));
    if (findings.empty()) continue;
    throw BasisError("deck", 0, 0,
                     std::string(findings.front().message)
                         .append(" (spme check would report it in ")
                         .append(deck_file_name(kind))
                         .append("); spme compute takes this basis"));
  }
}

}  // namespace

int deck_command(std::span<const std::string_view> args, std::ostream&, std::ostream&) {
  const DeckRequest request = parse_request(args);
  DeckContents contents;
  contents.phase_flag = request.phase ? 1 : 0;
  contents.spin_extent_flag = request.spin_extent ? 1 : 0;
  for (std::size_t s = 0; s < request.sets.size(); ++s)
    contents.sets.push_back(read_set(request.sets[s], s, request.projections));
  const DeckTexts texts = render_decks(contents);
  refuse_what_check_reports(texts);
  write_decks(request.dir, texts, request.force);
  return 0;
}

}  // namespace spme
