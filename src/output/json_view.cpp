/*
 * Prints parsed listings as indented JSON: passes hold their deck and listing names and their
 * sets, sets hold their orbits and operators, and operators hold their elements as [row, column,
 * value] triples. write_array handles all the nesting, commas and line breaks, and each writer
 * passes the indent down so that inner arrays sit under their items.
 */
#include <cmath>

#include "core/orbit_label.hpp"
#include "output/views.hpp"
#include "text/json_text.hpp"

namespace spme {
namespace {

// Writes `items` as a JSON array, one item per line at `indent`.
template <class Items, class Write>
void write_array(std::ostream& out, const Items& items, const std::string& indent, Write write) {
  // An empty array stays on one line as [].
  if (items.empty()) {
    out << "[]";
    return;
  }
  out << "[\n";
  bool first = true;
  for (const auto& item : items) {
    // A comma goes before every item but the first, so the last has none, and each item sits two
    // spaces deeper than indent.
    out << (first ? "" : ",\n") << indent << "  ";
    write(item, indent + "  ");
    first = false;
  }
  // The closing bracket goes on its own line at the array's own indent.
  out << '\n' << indent << ']';
}

void write_orbit(std::ostream& out, const Orbit& o) {
  out << "{\"n\": " << o.n << ", \"l\": " << o.l << ", \"jh\": " << o.jh << ", \"mh\": " << o.mh
      << ", \"label\": " << json_string(orbit_label(o)) << '}';
}

void write_operator(std::ostream& out, const ReadListing& op, const std::string& indent) {
  out << "{\"label\": " << json_string(op.label) << ", \"elements\": ";
  // Element triples ignore the indent they are given and print inline, one per line.
  write_array(out, op.entries, indent, [&](const Entry& e, const std::string&) {
    out << '[' << e.row << ", " << e.column << ", " << json_number(e.value) << ']';
  });
  out << '}';
}

void write_set(std::ostream& out, const BasisSet& set, const std::string& indent) {
  const std::string inner = indent + "  ";
  out << "{\n" << inner << "\"set\": " << set.set << ",\n" << inner << "\"orbits\": ";
  write_array(out, set.orbits, inner, [&](const Orbit& o, const std::string&) { write_orbit(out, o); });
  out << ",\n" << inner << "\"operators\": ";
  write_array(out, set.operators, inner,
              [&](const ReadListing& op, const std::string& at) { write_operator(out, op, at); });
  out << '\n' << indent << '}';
}

void write_pass(std::ostream& out, const BasisListings& pass, const std::string& indent) {
  const std::string inner = indent + "  ";
  out << "{\n"
      << inner << "\"deck\": " << json_string(pass.deck_file) << ",\n"
      << inner << "\"listing\": " << json_string(pass.listing_file) << ",\n"
      << inner << "\"sets\": ";
  write_array(out, pass.sets, inner, [&](const BasisSet& set, const std::string& at) { write_set(out, set, at); });
  out << '\n' << indent << '}';
}

}  // namespace

void print_json(std::ostream& out, const std::vector<BasisListings>& passes) {
  out << "{\n  \"passes\": ";
  // The passes sit two spaces in, and the output ends with a newline.
  write_array(out, passes, "  ", [&](const BasisListings& pass, const std::string& at) { write_pass(out, pass, at); });
  out << "\n}\n";
}

}  // namespace spme
