#include "output/text_outputs.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/orbit_label.hpp"
#include "core/signed_projection.hpp"
#include "output/component_name.hpp"
#include "text/csv_line.hpp"
#include "text/json_text.hpp"

namespace spme {
namespace {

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

// A set's number, source, flags and orbits, up to the list of its
// operators: `"operators": ` at `indent` + 2.
void append_set_json_head(std::string& out, const ComputedSet& set, const std::string& indent, Scheme scheme) {
  const std::string in1 = indent + "  ";
  const std::string in2 = in1 + "  ";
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
    }
    out.append(in1).append("]");
  }
  out.append(",\n").append(in1).append("\"operators\": ");
}

// The sets of a JSON document are grouped in passes: consecutive sets of
// one deck form a pass, as in `spme show`; sets given otherwise form one
// pass without a deck.
bool opens_pass(const ComputedRun& run, std::size_t k) { return k == 0 || run.sets[k].deck != run.sets[k - 1].deck; }
bool closes_pass(const ComputedRun& run, std::size_t k) {
  return k + 1 == run.sets.size() || run.sets[k + 1].deck != run.sets[k].deck;
}

const std::string set_indent = "        ";
const std::string operator_indent = set_indent + "    ";
const std::string element_indent = operator_indent + "  ";

}  // namespace

CsvWriter::CsvWriter(const ComputedRun& run, TextTarget target)
    : target_(std::move(target)),
      standard_(run.scheme != Scheme::half),
      bytes_(target_.sink, target_.scratch, target_.output, spill_budget_) {
  // The standard operators' components have a column of their own.
  bytes_.write(standard_ ? csv_standard_element_header : csv_element_header);
}

void CsvWriter::begin_set(const ComputedSet& set) { set_ = set.set; }

void CsvWriter::start(std::span<const ComputedOperator> outputs, BlockSlots slots) {
  // The operators a previous pass of the set left waiting come first: they
  // are copied on while this pass is written, a share with each block.
  queue_waiting();
  bytes_.spread_over(static_cast<std::uint64_t>(slots.blocks));
  prefixes_.clear();
  for (const ComputedOperator& op : outputs) {
    std::string prefix;
    append_csv_integer(prefix, set_);
    prefix.append(",").append(op.label).append(",");
    if (standard_) {
      if (op.mu) append_csv_integer(prefix, *op.mu);
      prefix.append(",");
    }
    prefixes_.push_back(std::move(prefix));
  }
  // The buffers of earlier passes are kept, with their memory.
  texts_.resize(static_cast<std::size_t>(std::max(1, slots.slots)));
  magnitudes_.resize(static_cast<std::size_t>(std::max(1, slots.threads)));
  for (std::vector<TextBuffer>& texts : texts_) texts.resize(outputs.size());
  for (std::size_t k = 1; k < outputs.size(); ++k)
    waiting_.emplace_back(target_.scratch, target_.output, spill_budget_);
}

void CsvWriter::queue_waiting() {
  for (SpillFile& waiting : waiting_) bytes_.append(std::move(waiting));
  waiting_.clear();
}

void CsvWriter::prepare(int slot, int thread, BlockElements& block) {
  std::vector<TextBuffer>& texts = texts_[static_cast<std::size_t>(slot)];
  for (std::size_t k = 0; k < block.size(); ++k) {
    texts[k].clear();
    append_csv_lines(texts[k], prefixes_[k], block[k], magnitudes_[static_cast<std::size_t>(thread)]);
  }
}

void CsvWriter::emit(int slot, BlockElements&) {
  std::vector<TextBuffer>& texts = texts_[static_cast<std::size_t>(slot)];
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (texts[k].empty()) continue;
    if (k == 0)
      bytes_.write(texts[k].view());
    else
      waiting_[k - 1].write(texts[k].view());
  }
}

void CsvWriter::end_set() { queue_waiting(); }

void CsvWriter::finish() { bytes_.copy_all(on_copy); }

JsonWriter::JsonWriter(const ComputedRun& run, TextTarget target)
    : run_(run), target_(std::move(target)), bytes_(target_.sink, target_.scratch, target_.output, spill_budget_) {
  std::string out;
  out.append("{\n  \"values\": \"").append(value_kind_name(run.values)).append("\",\n");
  if (run.scheme != Scheme::half) {
    out.append("  \"scheme\": \"").append(name_of(run.scheme)).append("\",\n");
    out.append("  \"radial_phase\": \"").append(name_of(run.radial_phase)).append("\",\n");
    if (run.scheme == Scheme::j) out.append("  \"convention\": \"").append(name_of(run.convention)).append("\",\n");
    out.append("  \"oscillator_length\": ");
    append_json_number(out, run.length);
    out.append(",\n");
  }
  out.append("  \"passes\": ").append(run.sets.empty() ? "[]" : "[\n");
  bytes_.write(out);
}

void JsonWriter::begin_set(const ComputedSet& set) {
  std::string out;
  if (opens_pass(run_, set_)) {
    out.append("    {\n      \"deck\": ");
    out.append(set.deck.empty() ? std::string("null") : json_string(set.deck));
    out.append(",\n      \"sets\": [\n");
  }
  out.append(set_indent);
  append_set_json_head(out, set, set_indent, run_.scheme);
  bytes_.write(out);
  operators_written_ = 0;
}

// `{"label": ..., "elements": ` of an operator, after the text that comes
// before it: the opening of the list, or the end of the operator before.
void JsonWriter::open_operator(const ComputedOperator& op) {
  std::string out = operators_written_ == 0 ? "[\n" : ",\n";
  out.append(operator_indent).append("{\"label\": ").append(json_string(op.label));
  if (op.mu) out.append(", \"mu\": ").append(std::to_string(*op.mu));
  out.append(", \"threshold\": ");
  append_json_number(out, op.threshold);
  out.append(", \"elements\": ");
  bytes_.write(out);
  ++operators_written_;
}

// The end of an operator's list of `count` elements, and of the operator.
void JsonWriter::close_operator(std::size_t count) {
  std::string out = count == 0 ? "[]" : "\n" + operator_indent + "]";
  bytes_.write(out.append("}"));
}

void JsonWriter::start(std::span<const ComputedOperator> outputs, BlockSlots slots) {
  end_pass();
  // What the previous pass left waiting is copied on a share with each block.
  bytes_.spread_over(static_cast<std::uint64_t>(slots.blocks));
  outputs_.assign(outputs.begin(), outputs.end());
  counts_.assign(outputs.size(), 0);
  texts_.assign(static_cast<std::size_t>(std::max(1, slots.slots)), std::vector<std::string>(outputs.size()));
  // The first operator goes straight on; the others wait.
  if (!outputs_.empty()) open_operator(outputs_[0]);
  for (std::size_t k = 1; k < outputs.size(); ++k)
    waiting_.emplace_back(target_.scratch, target_.output, spill_budget_);
}

void JsonWriter::prepare(int slot, int, BlockElements& block) {
  std::vector<std::string>& texts = texts_[static_cast<std::size_t>(slot)];
  for (std::size_t k = 0; k < block.size(); ++k) {
    std::string& out = texts[k];
    out.clear();
    for (const Entry& x : block[k]) {
      out.append(",\n").append(element_indent).push_back('[');
      append_csv_integer(out, x.row);
      out.append(", ");
      append_csv_integer(out, x.column);
      out.append(", ");
      append_json_number(out, x.value);
      out.push_back(']');
    }
  }
}

void JsonWriter::emit(int slot, BlockElements& block) {
  std::vector<std::string>& texts = texts_[static_cast<std::size_t>(slot)];
  for (std::size_t k = 0; k < block.size(); ++k) {
    if (block[k].empty()) continue;
    if (k == 0) {
      // Each element was rendered after ",\n"; the first of the list
      // comes after "[\n" instead.
      if (counts_[0] == 0) {
        bytes_.write("[\n");
        bytes_.write(std::string_view(texts[k]).substr(2));
      } else {
        bytes_.write(texts[k]);
      }
    } else {
      waiting_[k - 1].write(texts[k]);
    }
    counts_[k] += block[k].size();
  }
}

void JsonWriter::end_pass() {
  if (outputs_.empty()) return;
  close_operator(counts_[0]);
  // The operators that waited are copied into place by the writes that
  // follow, from behind the ",\n" each first element was rendered after.
  for (std::size_t k = 1; k < outputs_.size(); ++k) {
    open_operator(outputs_[k]);
    if (counts_[k] > 0) {
      bytes_.write("[\n");
      bytes_.append(std::move(waiting_[k - 1]), 2);
    }
    close_operator(counts_[k]);
  }
  waiting_.clear();
  outputs_.clear();
}

void JsonWriter::end_set() {
  end_pass();
  std::string out = operators_written_ == 0 ? "[]" : "\n" + set_indent + "  ]";
  out.append("\n").append(set_indent).append("}");
  out.append(closes_pass(run_, set_) ? "\n" : ",\n");
  if (closes_pass(run_, set_)) out.append("      ]\n    }").append(set_ + 1 < run_.sets.size() ? ",\n" : "\n");
  bytes_.write(out);
  ++set_;
}

void JsonWriter::finish() {
  if (!run_.sets.empty())
    bytes_.write("  ]\n}\n");
  else
    bytes_.write("\n}\n");
  bytes_.copy_all(on_copy);
}

void write_elements_csv(const ComputedRun& run, const ByteSink& sink) {
  CsvWriter writer(run, {sink, spill_directory({}, true), "standard output"});
  write_stored_run(run, writer);
}

void write_elements_json(const ComputedRun& run, const ByteSink& sink) {
  JsonWriter writer(run, {sink, spill_directory({}, true), "standard output"});
  write_stored_run(run, writer);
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
