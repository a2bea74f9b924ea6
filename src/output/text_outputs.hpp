#pragma once
// Computed elements as text other programs read: CSV in the layout of
// `spme show --format csv` (with the basis in a companion CSV), and JSON in
// the layout of `spme show --format json`, both at full precision, written
// as the elements are computed. The CSV basis companion is basis_csv
// (output/basis_table.hpp).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/element_writer.hpp"
#include "support/byte_queue.hpp"
#include "support/spill_file.hpp"
#include "text/csv_line.hpp"
#include "text/text_buffer.hpp"

namespace spme {

// Receives the bytes of an output in order, a large piece at a time.
using ByteSink = std::function<void(std::string_view bytes)>;

// Where a text output goes: its bytes in order to `sink`; the scratch files
// of the elements that wait for their turn in `scratch`, reported under
// the name `output`.
struct TextTarget {
  ByteSink sink;
  std::filesystem::path scratch;
  std::string output;
};

// "set,operator,row,column,value" (with "mu" after "operator" for the
// standard operators), then one line per element: the sets in order, per
// set the operators in order, per operator its elements in row-major order.
// The lines are rendered by the threads that find the elements; the bytes
// do not depend on their number.
class CsvWriter final : public ElementWriter {
 public:
  CsvWriter(const ComputedRun& run, TextTarget target);
  void begin_set(const ComputedSet& set) override;
  void start(std::span<const ComputedOperator> outputs, BlockSlots slots) override;
  void prepare(int slot, int thread, BlockElements& block) override;
  void emit(int slot, BlockElements& block) override;
  void end_set() override;
  void finish() override;
  bool one_pass_per_group() const override { return true; }

 private:
  void queue_waiting();

  TextTarget target_;
  bool standard_;
  ByteQueue bytes_;  // the output's bytes in order
  int set_ = 0;
  std::vector<std::string> prefixes_;           // "set,label," or "set,label,mu," per output
  std::vector<std::vector<TextBuffer>> texts_;  // per slot, per output: the block's lines
  std::vector<MagnitudeTexts> magnitudes_;      // per thread
  std::vector<SpillFile> waiting_;              // the lines of outputs 1.. (output 0 goes straight on)
};

// One JSON document: {"values": "legacy", "passes": [{"deck": ..., "sets":
// [...]}]} where every set has its number, source, flags, its orbits (n, l,
// jh, mh, label, projection) and its operators with their threshold and
// [row, column, value] triples.
class JsonWriter final : public ElementWriter {
 public:
  JsonWriter(const ComputedRun& run, TextTarget target);
  void begin_set(const ComputedSet& set) override;
  void start(std::span<const ComputedOperator> outputs, BlockSlots slots) override;
  void prepare(int slot, int thread, BlockElements& block) override;
  void emit(int slot, BlockElements& block) override;
  void end_set() override;
  void finish() override;
  bool one_pass_per_group() const override { return true; }

 private:
  void open_operator(const ComputedOperator& op);
  void close_operator(std::size_t count);
  void end_pass();

  const ComputedRun& run_;
  TextTarget target_;
  std::size_t operators_written_ = 0;  // of the set being written
  std::size_t set_ = 0;                // the position in run_.sets of the set being written, then of the next
  std::vector<ComputedOperator> outputs_;
  std::vector<std::size_t> counts_;              // per output: elements written
  std::vector<std::vector<std::string>> texts_;  // per slot, per output
  std::vector<SpillFile> waiting_;               // outputs 1..: ",\n" + element, each
  ByteQueue bytes_;                              // the document's bytes in order
};

// The writers above for a run held in memory (scratch files in the
// system's scratch directory).
void write_elements_csv(const ComputedRun& run, const ByteSink& sink);
void write_elements_json(const ComputedRun& run, const ByteSink& sink);

// The companion file of the CSV basis: "x.csv" gives "x.basis.csv", any
// other name gets ".basis.csv" appended.
std::string basis_companion_path(const std::string& output);

}  // namespace spme
