#include "output/basis_table.hpp"

#include "core/orbit_label.hpp"
#include "output/component_name.hpp"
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
  for (const ComputedSet& set : run.sets) {
    const std::string source = csv_field(set.source);
    for (std::size_t k = 0; k < set.orbits.size(); ++k) {
      const Orbit& o = set.orbits[k];
      out.append(std::to_string(set.set)).append(",").append(source).append(",");
      out.append(std::to_string(k + 1));
      for (const int quantum : {o.n, o.l, o.jh, o.mh}) out.append(",").append(std::to_string(quantum));
      out.append(",").append(csv_field(basis_label(o, run.scheme))).append(",");
      append_shortest_text(out, signed_projection(o));
      out.append(conventions).append("\n");
    }
  }
  return out;
}

}  // namespace spme
