#include "output/basis_table.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "core/orbit_label.hpp"
#include "output/component_name.hpp"
#include "text/csv_line.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// Whether a CSV field must be quoted: it holds a comma, a quote or a line
// end. One pass over the text (find_first_of searches the four characters
// with a call for each character of the text).
bool needs_quotes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// A CSV field: quoted when it must be (a set's source is a notation or a
// file name, and may hold any of those).
std::string csv_field(const std::string& text) {
  if (!needs_quotes(text)) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out.append("\"");
}

// The texts of the signed projections +-(mh - 1/2), each magnitude's
// worked out once: std::to_chars finds the shortest text of a
// half-integer slowly (it strips some fifteen zeros one at a time), and a
// basis repeats a few dozen of them thousands of times. The text of -m is
// "-" followed by that of m.
class ProjectionTexts {
 public:
  void append(std::string& out, double projection) {
    const double magnitude = std::fabs(projection);
    const double twice = 2 * magnitude;  // an odd integer
    if (!(twice < static_cast<double>(held_.size()))) {
      append_shortest_text(out, projection);
      return;
    }
    std::string& text = held_[static_cast<std::size_t>(twice)];
    if (text.empty()) append_shortest_text(text, magnitude);
    if (projection < 0) out.push_back('-');
    out.append(text);
  }

 private:
  std::array<std::string, 256> held_;
};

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
  ProjectionTexts projections;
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
      if (needs_quotes(std::string_view(out).substr(label))) {
        const std::string text = out.substr(label);
        out.resize(label);
        out.append(csv_field(text));
      }
      out.push_back(',');
      projections.append(out, signed_projection(o));
      out.append(conventions).push_back('\n');
    }
  }
  return out;
}

}  // namespace spme
