#include "output/text_outputs.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "core/orbit_label.hpp"
#include "core/signed_projection.hpp"
#include "output/component_name.hpp"
#include "support/parallel_for.hpp"
#include "text/csv_line.hpp"
#include "text/json_text.hpp"

namespace spme {
namespace {

// Pieces handed to the sink: large enough that the sink's cost per call
// does not count, small enough to stay in the cache.
constexpr std::size_t piece = std::size_t{1} << 18;

class Buffered {
 public:
  explicit Buffered(const ByteSink& sink) : sink_(sink) { text_.reserve(piece + 4096); }
  std::string& text() { return text_; }
  void maybe_flush() {
    if (text_.size() >= piece) flush();
  }
  void flush() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  const ByteSink& sink_;
  std::string text_;
};

const char* value_kind_name(ValueKind kind) { return kind == ValueKind::legacy ? "legacy" : "exact"; }

void append_orbit_json(std::string& out, const Orbit& o, Scheme scheme) {
  out.append("{\"n\": ").append(std::to_string(o.n));
  out.append(", \"l\": ").append(std::to_string(o.l));
  out.append(", \"jh\": ").append(std::to_string(o.jh));
  out.append(", \"mh\": ").append(std::to_string(o.mh));
  out.append(", \"label\": ").append(json_string(basis_label(o, scheme)));
  out.append(", \"projection\": ");
  append_json_number(out, signed_projection(o));
  out.append("}");
}

void write_set_json(Buffered& b, const ComputedSet& set, const std::string& indent, Scheme scheme) {
  const std::string in1 = indent + "  ";
  const std::string in2 = in1 + "  ";
  std::string& out = b.text();
  out.append("{\n").append(in1).append("\"set\": ").append(std::to_string(set.set));
  out.append(",\n").append(in1).append("\"source\": ").append(json_string(set.source));
  // The batch run's flags; the standard operators' phase is the run's.
  if (scheme == Scheme::half) {
    out.append(",\n").append(in1).append("\"radial_phase\": ").append(set.radial_phase ? "true" : "false");
    out.append(",\n").append(in1).append("\"sx_only\": ").append(set.sx_only ? "true" : "false");
  }
  out.append(",\n").append(in1).append("\"orbits\": ");
  if (set.orbits.empty())
    out.append("[]");
  else {
    out.append("[\n");
    for (std::size_t k = 0; k < set.orbits.size(); ++k) {
      out.append(in2);
      append_orbit_json(out, set.orbits[k], scheme);
      out.append(k + 1 < set.orbits.size() ? ",\n" : "\n");
      b.maybe_flush();
    }
    out.append(in1).append("]");
  }
  out.append(",\n").append(in1).append("\"operators\": ");
  if (set.operators.empty())
    out.append("[]");
  else {
    out.append("[\n");
    const std::string in3 = in2 + "  ";
    for (std::size_t k = 0; k < set.operators.size(); ++k) {
      const ComputedOperator& op = set.operators[k];
      out.append(in2).append("{\"label\": ").append(json_string(op.label));
      if (op.mu) out.append(", \"mu\": ").append(std::to_string(*op.mu));
      out.append(", \"threshold\": ");
      append_json_number(out, op.threshold);
      out.append(", \"elements\": ");
      if (op.elements.empty())
        out.append("[]");
      else {
        out.append("[\n");
        for (std::size_t e = 0; e < op.elements.size(); ++e) {
          const Entry& x = op.elements[e];
          out.append(in3).push_back('[');
          append_csv_integer(out, x.row);
          out.append(", ");
          append_csv_integer(out, x.column);
          out.append(", ");
          append_json_number(out, x.value);
          out.append(e + 1 < op.elements.size() ? "],\n" : "]\n");
          b.maybe_flush();
        }
        out.append(in2).append("]");
      }
      out.append(k + 1 < set.operators.size() ? "},\n" : "}\n");
    }
    out.append(in1).append("]");
  }
  out.append("\n").append(indent).append("}");
}

}  // namespace

void write_elements_csv(const ComputedRun& run, const ByteSink& sink, int threads) {
  // The lines are rendered in pieces of a few thousand elements, a window
  // of pieces at a time on every thread, and handed to the sink in order:
  // rendering the shortest decimals costs more than writing them.
  struct Piece {
    const ComputedSet* set;
    const ComputedOperator* op;
    std::size_t first, last;
  };
  constexpr std::size_t elements_per_piece = 8192;
  std::vector<Piece> pieces;
  for (const ComputedSet& set : run.sets)
    for (const ComputedOperator& op : set.operators)
      for (std::size_t at = 0; at < op.elements.size(); at += elements_per_piece)
        pieces.push_back({&set, &op, at, std::min(op.elements.size(), at + elements_per_piece)});

  // The standard operators' components have a column of their own.
  const bool standard = run.scheme != Scheme::half;
  sink(standard ? csv_standard_element_header : csv_element_header);
  constexpr std::size_t window = 16;
  std::vector<std::string> texts(window);
  for (std::size_t start = 0; start < pieces.size(); start += window) {
    const int count = static_cast<int>(std::min(window, pieces.size() - start));
    const auto render = [&](int k) {
      const Piece& p = pieces[start + static_cast<std::size_t>(k)];
      std::string& text = texts[static_cast<std::size_t>(k)];
      text.clear();
      // The lines of append_csv_element, with the value's text taken again
      // when the value repeats the one before: the r^2 elements of a row
      // repeat from column to column within a shell (two thirds of all
      // lines of the large bases).
      std::string prefix;
      append_csv_integer(prefix, p.set->set);
      prefix.append(",").append(p.op->label).append(",");
      if (standard) {
        if (p.op->mu) append_csv_integer(prefix, *p.op->mu);
        prefix.append(",");
      }
      std::string last_text;
      std::uint64_t last_bits = 0;
      bool have_last = false;
      for (std::size_t e = p.first; e < p.last; ++e) {
        const Entry& x = p.op->elements[e];
        text.append(prefix);
        append_csv_integer(text, x.row);
        text.push_back(',');
        append_csv_integer(text, x.column);
        text.push_back(',');
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(x.value);
        if (!have_last || bits != last_bits) {
          last_text.clear();
          append_shortest_text(last_text, x.value);
          last_bits = bits;
          have_last = true;
        }
        text.append(last_text).push_back('\n');
      }
    };
    // No more threads than pieces in the window: none started without
    // work, and none for a run of one window.
    const int team = std::min(threads > 0 ? threads : default_thread_count(), count);
    parallel_for(count, pieces.size() > window ? team : 1, render);
    for (int k = 0; k < count; ++k) sink(texts[static_cast<std::size_t>(k)]);
  }
}

void write_elements_json(const ComputedRun& run, const ByteSink& sink) {
  Buffered b(sink);
  std::string& out = b.text();
  out.append("{\n  \"values\": \"").append(value_kind_name(run.values)).append("\",\n");
  if (run.scheme != Scheme::half) {
    out.append("  \"scheme\": \"").append(name_of(run.scheme)).append("\",\n");
    out.append("  \"radial_phase\": \"").append(name_of(run.radial_phase)).append("\",\n");
    if (run.scheme == Scheme::j) out.append("  \"convention\": \"").append(name_of(run.convention)).append("\",\n");
    out.append("  \"oscillator_length\": ");
    append_json_number(out, run.length);
    out.append(",\n");
  }
  out.append("  \"passes\": ");
  if (run.sets.empty()) {
    out.append("[]\n}\n");
    b.flush();
    return;
  }
  // Consecutive sets of one deck form a pass, as in `spme show`; sets given
  // otherwise form one pass without a deck.
  out.append("[\n");
  std::size_t k = 0;
  while (k < run.sets.size()) {
    std::size_t end = k;
    while (end < run.sets.size() && run.sets[end].deck == run.sets[k].deck) ++end;
    out.append("    {\n      \"deck\": ");
    out.append(run.sets[k].deck.empty() ? std::string("null") : json_string(run.sets[k].deck));
    out.append(",\n      \"sets\": [\n");
    for (std::size_t s = k; s < end; ++s) {
      out.append("        ");
      write_set_json(b, run.sets[s], "        ", run.scheme);
      out.append(s + 1 < end ? ",\n" : "\n");
    }
    out.append("      ]\n    }");
    out.append(end < run.sets.size() ? ",\n" : "\n");
    k = end;
  }
  out.append("  ]\n}\n");
  b.flush();
}

std::string basis_companion_path(const std::string& output) {
  if (output.size() > 4 && output.ends_with(".csv")) {
    std::string path = output.substr(0, output.size() - 4);
    return path.append(".basis.csv");
  }
  std::string path = output;
  return path.append(".basis.csv");
}

}  // namespace spme
