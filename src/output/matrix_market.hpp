#pragma once
// Computed elements as Matrix Market coordinate files, one per set and
// operator, for SciPy's mmread and every sparse-matrix package.

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "elements/computed.hpp"
#include "output/element_writer.hpp"
#include "support/atomic_directory.hpp"
#include "support/spill_file.hpp"

namespace spme {

// The files written as the elements are computed: "basis.csv" at once, and
// each operator's file when its set is done (its header counts the
// entries). `run` holds one basis per set number: the sets handed to
// begin_set may repeat a number, with the same orbits (further operators of
// that set).
class MatrixMarketWriter final : public ElementWriter {
 public:
  MatrixMarketWriter(const ComputedRun& run, const std::filesystem::path& directory, Existing existing);
  void begin_set(const ComputedSet& set) override;
  void start(std::span<const ComputedOperator> outputs, BlockSlots slots) override;
  void prepare(int slot, int thread, BlockElements& block) override;
  void emit(int slot, BlockElements& block) override;
  void end_set() override;
  void finish() override;

 private:
  template <class Write>
  void in_target(const std::string& name, Write&& write);

  const ComputedRun& run_;
  std::filesystem::path directory_;
  AtomicDirectory output_;
  const ComputedSet* set_ = nullptr;
  std::vector<ComputedOperator> outputs_;
  std::vector<std::size_t> counts_;
  std::vector<std::vector<std::string>> texts_;  // per slot, per output
  std::vector<SpillFile> waiting_;               // per output: its entries
};

// Writes the files of `run` into the directory `directory`. Throws FileError.
void write_matrix_market(const ComputedRun& run, const std::filesystem::path& directory, Existing existing);

}  // namespace spme
