/*
 * Checks a deck in two stages. check_deck reads it on unit 1 exactly as the pass would and turns a
 * read failure, or records left unread, into findings. It then hands the complete or partial Deck
 * to DeckChecker, which looks only at what was actually read and adds warnings placed at a record
 * and columns through orbit_field_place and orbit_value_place. The warnings cover element counts
 * past the old listing capacities, mixed parities, unphysical quantum numbers, fields that would
 * print as asterisks, repeated orbits and mh order within a shell. check_directory runs this for
 * both decks independently.
 */
#include "decks/deck_check.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "core/signed_projection.hpp"
#include "decks/element_counts.hpp"
#include "records/fields.hpp"
#include "records/unit_scope.hpp"
#include "support/paths.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

std::string set_name(std::size_t s) { return "set " + std::to_string(s + 1); }
std::string orbit_name(std::size_t s, std::size_t i) { return "orbit " + std::to_string(i + 1) + " of " + set_name(s); }
std::string quantum_numbers(const Orbit& o) {
  return std::to_string(o.n) + " " + std::to_string(o.l) + " " + std::to_string(o.jh) + " " + std::to_string(o.mh);
}

// An overflowing field is detected by rendering the value at its field's width and looking for the
// asterisks the renderer writes when the value does not fit.
bool has_asterisks(const std::string& field) { return field.find('*') != std::string::npos; }

std::string rendered_integer(int value, int width) {
  std::string text;
  render_integer(text, value, width);
  return text;
}
std::string rendered_fixed(double value, int width, int decimals) {
  std::string text;
  render_fixed(text, value, width, decimals);
  return text;
}

// Collects the findings of one deck.
class DeckChecker {
 public:
  // The checker holds a reference to the deck, which must outlive run().
  DeckChecker(const Deck& deck, std::string file) : deck_(deck), file_(std::move(file)) {}

  // run() moves findings_ out, so it is meant to be called once per checker.
  std::vector<Finding> run() {
    for (std::size_t s = 0; s < deck_.sets.size(); ++s) {
      const DeckSet& set = deck_.sets[s];
      if (set.orbits_read) check_orbits(s, set);
      if (set.values_read) check_values(s, set);
    }
    return std::move(findings_);
  }

 private:
  bool pass_one() const { return deck_.kind == DeckKind::pass_one; }

  // Every finding made here is a warning; errors come only from read failures, in check_deck.
  void warn(long record, Columns columns, std::string message) {
    findings_.push_back({file_, record, columns, Severity::warning, std::move(message)});
  }
  void warn_at(const DeckSet& set, std::size_t i, OrbitField field, std::string message) {
    const FieldPlace place = orbit_field_place(set.orbit_record, static_cast<int>(i), field);
    warn(place.record, place.columns, std::move(message));
  }

  // Capacity and parity look at the whole set, the physical and echo checks at each orbit, and
  // duplicates and projection order at pairs. Echo fields and projection order are checked in pass
  // one only.
  void check_orbits(std::size_t s, const DeckSet& set) {
    check_capacity(s, set);
    check_parities(s, set);
    for (std::size_t i = 0; i < set.orbits.size(); ++i) {
      check_physical(s, set, i);
      if (pass_one()) check_echo_fields(s, set, i);
    }
    check_duplicates(s, set);
    if (pass_one()) check_projection_order(s, set);
  }

  // More listed elements than an earlier listing file could take; in pass
  // one exactly then the record counters outgrow their two columns.
  void check_capacity(std::size_t s, const DeckSet& set) {
    // With n orbits there are n(n+1)/2 pairs, an upper bound on the listed elements. For example,
    // 28 orbits give 406 pairs, just above pass one's 400, and only then are the elements actually
    // counted.
    const auto n = static_cast<long long>(set.orbits.size());
    const long long triangle = n * (n + 1) / 2;
    const int capacity = pass_one() ? pass_one_capacity : pass_two_capacity;
    if (triangle <= capacity) return;  // cannot overflow: spare the computation
    // Counting runs the engine, which writes Gamma-function messages to unit 2; check_deck has
    // already closed unit 1 by then and never opens unit 2 itself.
    std::vector<OperatorCount> counts;
    if (pass_one()) {
      counts = count_pass_one_elements(set.orbits, deck_.radial_phase(), deck_.sx_only());
    } else {
      counts.push_back({"R", count_pass_two_elements(set.orbits)});
    }
    for (const OperatorCount& op : counts) {
      if (op.count <= capacity) continue;
      std::string message = set_name(s) + ": " + std::string(op.label) + " has " + std::to_string(op.count) +
                            " non-negligible elements, more than the " + std::to_string(capacity) +
                            " an earlier listing file could hold";
      // Counters number the full records, ceil(count / 4) - 1 of them.
      const int last_counter = (op.count + 3) / 4 - 1;
      // For example, 403 elements fill (403 + 3) / 4 = 101 records, so the last counter is 100,
      // too wide for two columns.
      if (pass_one() && last_counter > 99) message += "; its record counters past 99 are written as **";
      if (!pass_one() && last_counter > 999) message += "; its record counters past 999 are written as ***";
      warn(set.orbit_record, {}, std::move(message));
    }
  }

  // Between orbits of opposite parity the quadrupole (pass one) and r²
  // (pass two) elements come from the odd branch of the radial sum, a
  // truncated series with no physical meaning for these operators.
  void check_parities(std::size_t s, const DeckSet& set) {
    // Parity comes from l; a negative odd l such as -1 gives -1 % 2 = -1 and also counts as odd.
    const auto odd = [](const Orbit& o) { return o.l % 2 != 0; };
    const bool any_odd = std::any_of(set.orbits.begin(), set.orbits.end(), odd);
    const bool any_even = !std::all_of(set.orbits.begin(), set.orbits.end(), odd);
    if (!any_odd || !any_even) return;
    warn(set.orbit_record, {},
         set_name(s) + " mixes orbits of both parities: the " + (pass_one() ? "quadrupole" : "r²") +
             " elements between them come from the truncated odd radial sum");
  }

  // Each broken rule becomes its own warning, at the field it concerns, so one orbit can yield
  // several.
  void check_physical(std::size_t s, const DeckSet& set, std::size_t i) {
    const Orbit& o = set.orbits[i];
    const std::string what = orbit_name(s, i) + " is not a physical state: ";
    // Every rule broken, each at its own field: the next one is asked for
    // from the rule after the last.
    for (std::optional<OrbitRule> rule = broken_orbit_rule(o); rule;
         rule = *rule == OrbitRule::mh_within_j
                    ? std::nullopt
                    : broken_orbit_rule(o, static_cast<OrbitRule>(static_cast<int>(*rule) + 1))) {
      // The loop steps through OrbitRule by integer value and stops after mh_within_j, so it
      // relies on the enumerators being consecutive, with mh_within_j last.
      switch (*rule) {
        case OrbitRule::n_from_one:
          warn_at(set, i, OrbitField::n, what + "n = " + std::to_string(o.n) + " is below 1");
          break;
        case OrbitRule::l_not_negative:
          warn_at(set, i, OrbitField::l, what + "l = " + std::to_string(o.l) + " is negative");
          break;
        case OrbitRule::jh_is_l_or_l_plus_one:
          warn_at(set, i, OrbitField::jh,
                  what + "jh = " + std::to_string(o.jh) + " is neither l = " + std::to_string(o.l) +
                      " nor l + 1 = " + std::to_string(o.l + 1));
          // A jh below 1 too, and then no projection is possible: jh says it.
          if (o.jh < 1) return;
          break;
        case OrbitRule::jh_at_least_one:
          warn_at(set, i, OrbitField::jh, what + "jh = " + std::to_string(o.jh) + " makes j = jh - 1/2 negative");
          // With jh below 1 no projection is possible; jh says it already.
          return;
        case OrbitRule::mh_within_j:
          // For example, jh = 4 allows mh from -3 to 4, so mh = 5 or mh = -4 is reported here.
          warn_at(set, i, OrbitField::mh,
                  what + "mh = " + std::to_string(o.mh) + " lies outside 1 - jh .. jh = " + std::to_string(1 - o.jh) +
                      " .. " + std::to_string(o.jh));
          break;
      }
    }
  }

  // The echo gives l and jh one column each; the projection table gives the
  // signed projection four.
  void check_echo_fields(std::size_t s, const DeckSet& set, std::size_t i) {
    const Orbit& o = set.orbits[i];
    // Rendered in one column, an l of 10 or more, or any negative l, does not fit; l = 10 is
    // echoed as *.
    if (has_asterisks(rendered_integer(o.l, 1)))
      warn_at(set, i, OrbitField::l,
              "l = " + std::to_string(o.l) + " of " + orbit_name(s, i) +
                  " does not fit its one column of the orbit echo and is written as *");
    if (has_asterisks(rendered_integer(o.jh, 1)))
      warn_at(set, i, OrbitField::jh,
              "jh = " + std::to_string(o.jh) + " of " + orbit_name(s, i) +
                  " does not fit its one column of the orbit echo and is written as *");
    const double projection = signed_projection(o);
    // A four-column field with one decimal cannot hold 100.5 (five characters), so such a
    // projection prints as ****.
    if (has_asterisks(rendered_fixed(projection, 4, 1)))
      warn_at(set, i, OrbitField::mh,
              "the projection " + shortest_text(projection) + " of " + orbit_name(s, i) +
                  " does not fit the four columns of the projection table and is written as ****");
  }

  void check_duplicates(std::size_t s, const DeckSet& set) {
    // The map, keyed by all four quantum numbers, keeps the first index of each orbit. Each later
    // copy is reported against it: if orbits 2 and 5 are equal, the message reads "orbit 5 ...
    // repeats orbit 2".
    std::map<std::tuple<int, int, int, int>, std::size_t> first_seen;
    for (std::size_t i = 0; i < set.orbits.size(); ++i) {
      const Orbit& o = set.orbits[i];
      const auto [at, inserted] = first_seen.try_emplace(std::tuple(o.n, o.l, o.jh, o.mh), i);
      if (!inserted)
        warn_at(set, i, OrbitField::whole,
                orbit_name(s, i) + " repeats orbit " + std::to_string(at->second + 1) +
                    " (n l jh mh = " + quantum_numbers(o) + ")");
    }
  }

  // Jx and Jy are stored for a pair of one shell only when the earlier orbit
  // has the larger projection, mh one above the later one's: a shell listed
  // with mh increasing loses the elements between its neighbours.
  void check_projection_order(std::size_t s, const DeckSet& set) {
    // One warning per shell: std::exchange returns the old flag and sets it, so only the first
    // offending pair found in a shell is reported.
    std::map<std::tuple<int, int, int>, bool> reported;
    for (std::size_t i = 0; i < set.orbits.size(); ++i) {
      const Orbit& later = set.orbits[i];
      for (std::size_t j = 0; j < i; ++j) {
        const Orbit& earlier = set.orbits[j];
        if (earlier.n != later.n || earlier.l != later.l || earlier.jh != later.jh) continue;
        // Only an earlier orbit exactly one below in mh triggers the warning. For example, mh 1
        // then 2 is reported, but 2 then 1, or 1 then 3, is not.
        if (later.mh != earlier.mh + 1) continue;
        if (std::exchange(reported[std::tuple(later.n, later.l, later.jh)], true)) continue;
        warn_at(set, i, OrbitField::mh,
                "the shell n l jh = " + std::to_string(later.n) + " " + std::to_string(later.l) + " " +
                    std::to_string(later.jh) + " of " + set_name(s) + " lists mh = " + std::to_string(later.mh) +
                    " (orbit " + std::to_string(i + 1) + ") after mh = " + std::to_string(earlier.mh) + " (orbit " +
                    std::to_string(j + 1) +
                    "): the Jx and Jy elements between them are never stored; list mh decreasing");
      }
    }
  }

  void check_values(std::size_t s, const DeckSet& set) {
    for (std::size_t i = 0; i < set.values.size(); ++i) {
      // F12.8 leaves 12 - 8 - 1 = 3 characters for the sign and integer part, so 1000.0 or -100.0
      // overflow while 999.5 fits.
      if (!has_asterisks(rendered_fixed(set.values[i], 12, 8))) continue;
      // The warning points at the value's F10.5 field in the deck, not at the columns of its F12.8
      // copy.
      const FieldPlace place = orbit_value_place(set.value_record, static_cast<int>(i));
      warn(place.record, place.columns,
           "the value " + shortest_text(set.values[i]) + " of " + orbit_name(s, i) +
               " does not fit the twelve columns of its copy (F12.8) and is written as asterisks");
    }
  }

  const Deck& deck_;
  std::string file_;
  std::vector<Finding> findings_;
};

// The records after the last one the run reads, from the unit's position.
void check_unread_records(int unit, const std::string& file, std::vector<Finding>& findings) {
  // This is called only after a complete read, so the unit stands just past the last record the
  // run needs. Everything after it is drained so it can be counted.
  InputUnit& input = units().input(unit);
  const long first = input.record_number() + 1;
  std::string record;
  // Each record read advances record_number, so after the loop it holds the last record in the
  // file.
  while (input.next_record(record)) {
  }
  const long last = input.record_number();
  // last < first means no record was left; last == first means exactly one.
  if (last < first) return;
  const std::string which = last == first ? "record " + std::to_string(first) + " is"
                                          : "records " + std::to_string(first) + " to " + std::to_string(last) + " are";
  findings.push_back({file, first, {}, Severity::warning, which + " never read by the run"});
}

}  // namespace

// Read failures are kept in the deck, while the scan of the tail can throw on its own; that throw
// is caught here so both kinds become error findings. Unit 1 closes at the end of the block,
// before the checker runs.
std::vector<Finding> check_deck(DeckKind kind, std::unique_ptr<InputUnit> input) {
  const std::string file = input->name();
  std::vector<Finding> findings;
  Deck deck;
  {
    units().open_input(1, std::move(input));
    const UnitScope scope(1);
    deck = read_deck(1, kind);
    try {
      // Only a complete deck has a well-defined stopping point, so a failed one is not scanned for
      // unread records.
      if (deck.complete()) check_unread_records(1, file, findings);
    } catch (const RecordError& failure) {
      findings.push_back(error_finding(failure));
    }
  }
  if (deck.failure) findings.push_back(error_finding(*deck.failure));
  // The checker still runs on a failed deck and warns about whatever was read before the failure.
  std::vector<Finding> warnings = DeckChecker(deck, file).run();
  findings.insert(findings.end(), warnings.begin(), warnings.end());
  // The findings from the read, the tail scan and the checker arrive out of order; sorting puts
  // them in record order.
  sort_findings(findings);
  return findings;
}

std::vector<Finding> check_directory(const std::string& dir) {
  std::vector<Finding> findings;
  for (const DeckKind kind : {DeckKind::pass_one, DeckKind::pass_two}) {
    const std::string path = path_in(dir, deck_file_name(kind));
    try {
      // A RecordError from opening or checking one deck becomes a single error finding, and the
      // other deck is still checked.
      std::vector<Finding> of_deck = check_deck(kind, InputUnit::open_file(path));
      findings.insert(findings.end(), of_deck.begin(), of_deck.end());
    } catch (const RecordError& failure) {
      findings.push_back(error_finding(failure));
    }
  }
  return findings;
}

}  // namespace spme
