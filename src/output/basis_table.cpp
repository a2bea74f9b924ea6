#include "output/basis_table.hpp"

#include "core/orbit_label.hpp"
#include "output/component_name.hpp"
#include "text/csv_line.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// A CSV field: quoted when it holds a comma, a quote or a line end (a
// set's source is a notation or a file name, and may).
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out.append("\"");
}

}  // namespace

std::string basis_csv(const ComputedRun& run) {
  // The standard operators' elements: the scheme and conventions they were
  // computed in, on every line after the batch run's columns, so that the
  // CSV pair says all the other formats say.
  const bool standard = run.scheme != Scheme::half;
  std::string conventions;
  if (standard) {
    conventions.append(",").append(name_of(run.scheme)).append(",").append(name_of(run.radial_phase));
    conventions.append(",").append(run.scheme == Scheme::j ? name_of(run.convention) : "").append(",");
    append_shortest_text(conventions, run.length);
  }
  std::string out = "set,source,index,n,l,jh,mh,label,projection";
  out.append(standard ? ",scheme,radial_phase,convention,oscillator_length\n" : "\n");
  // Written in place, a line of some fifty characters per orbit: a large
  // basis has tens of thousands.
  std::size_t orbits = 0;
  for (const ComputedSet& set : run.sets) orbits += set.orbits.size();
  out.reserve(out.size() + orbits * (64 + conventions.size()));
  for (const ComputedSet& set : run.sets) {
    std::string head;  // "set,source,"
    append_csv_integer(head, set.set);
    head.append(",").append(csv_field(set.source)).append(",");
    for (std::size_t k = 0; k < set.orbits.size(); ++k) {
      const Orbit& o = set.orbits[k];
      out.append(head);
      append_csv_integer(out, static_cast<long long>(k + 1));
      for (const int quantum : {o.n, o.l, o.jh, o.mh}) {
        out.push_back(',');
        append_csv_integer(out, quantum);
      }
      out.push_back(',');
      // A label is quoted as any field would be, should it hold a comma, a
      // quote or a line end (the notation's labels never do).
      const std::size_t label = out.size();
      append_basis_label(out, o, run.scheme);
      if (out.find_first_of(",\"\r\n", label) != std::string::npos) {
        const std::string text = out.substr(label);
        out.resize(label);
        out.append(csv_field(text));
      }
      out.push_back(',');
      append_shortest_text(out, signed_projection(o));
      out.append(conventions).push_back('\n');
    }
  }
  return out;
}

}  // namespace spme
