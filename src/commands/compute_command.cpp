// spme compute: the elements of bases of any size, exact or as the run
// computes them, written at full precision.

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "basis/basis.hpp"
#include "commands/command_line.hpp"
#include "commands/compute_bases.hpp"
#include "commands/compute_options.hpp"
#include "commands/compute_requests.hpp"
#include "commands/options.hpp"
#include "commands/output_room.hpp"
#include "commands/progress_line.hpp"
#include "core/operators.hpp"
#include "elements/engine.hpp"
#include "elements/standard_engine.hpp"
#include "output/basis_table.hpp"
#include "output/hdf5_file.hpp"
#include "output/matrix_market.hpp"
#include "output/text_outputs.hpp"
#include "support/allocator_settings.hpp"
#include "support/atomic_file.hpp"
#include "support/atomic_files.hpp"
#include "support/loop_team.hpp"
#include "support/parallel_for.hpp"
#include "support/paths.hpp"
#include "support/spill_file.hpp"
#include "support/write_failure.hpp"

namespace spme {
namespace {

// The passes of the engine over one set: one for every operator, or, when
// the writer would rather, one per group the engine computes together
// (the batch run's operators of one block; a standard operator's single
// component, which its own pass visits alone).
std::vector<BatchOperatorSet> batch_passes(const ComputedSet& set, bool per_group) {
  if (!per_group) return {set.wanted};
  std::vector<BatchOperatorSet> passes;
  for (const Block block : {Block::quadrupole, Block::angular_spin, Block::r_squared}) {
    BatchOperatorSet group;
    for (const BatchOperatorInfo& op : batch_operators)
      if (op.block == block && set.wanted.test(index_of(op.id))) group.set(index_of(op.id));
    if (group.any()) passes.push_back(group);
  }
  return passes;
}

struct StandardPass {
  std::vector<StandardOperator> operators;
  std::optional<int> component;
};

std::vector<StandardPass> standard_passes(const ComputedRun& run, const ComputeOptions& options, bool per_group) {
  if (!per_group) return {{options.standard, std::nullopt}};
  std::vector<StandardPass> passes;
  for (const StandardOperator& op : options.standard) {
    if (run.scheme == Scheme::m && has_components(op)) {
      for (const int mu : components(op)) passes.push_back({{op}, mu});
    } else {
      passes.push_back({{op}, std::nullopt});
    }
  }
  return passes;
}

// The elements of every set, handed to `writer` as they are found, with
// one progress line over all of them.
void compute_all(const ComputedRun& run, const ComputeOptions& options, ElementWriter& writer) {
  const bool per_group = writer.one_pass_per_group();
  const std::vector<StandardPass> standard = standard_passes(run, options, per_group);
  long total = 0;
  for (const ComputedSet& set : run.sets) {
    const std::size_t passes = run.scheme != Scheme::half ? standard.size() : batch_passes(set, per_group).size();
    total += static_cast<long>(set.orbits.size() * passes);
  }
  ProgressLine progress(total, ProgressLine::stderr_is_terminal());
  long before = 0;
  writer.on_copy = [&](std::uint64_t copied, std::uint64_t bytes) { progress.copying(copied, bytes); };
  const auto on_progress = [&](long rows) { progress.update(before + rows); };
  // What the threads work out is kept for every pass of every set.
  RememberedArithmetic remembered;
  for (const ComputedSet& set : run.sets) {
    writer.begin_set(set);
    if (run.scheme != Scheme::half) {
      for (const StandardPass& pass : standard) {
        StandardRequest request = standard_request(run, options);
        request.operators = pass.operators;
        request.component = pass.component;
        request.on_progress = on_progress;
        request.remembered = &remembered;
        stream_standard_elements(set.orbits, request, writer);
        before += static_cast<long>(set.orbits.size());
      }
    } else {
      for (const BatchOperatorSet& pass : batch_passes(set, per_group)) {
        ElementRequest request = element_request(set, options);
        request.operators = pass;
        request.on_progress = on_progress;
        request.remembered = &remembered;
        stream_elements(set.orbits, request, writer);
        before += static_cast<long>(set.orbits.size());
      }
    }
    writer.end_set();
  }
  writer.finish();
}

Existing existing_of(const ComputeOptions& options) { return options.force ? Existing::replace : Existing::refuse; }

// The files this run reads: an output never replaces one of them, not even
// with --force (`--deck . -o tamu.dat` would replace the deck it reads).
std::vector<std::filesystem::path> input_files(const ComputeOptions& options) {
  std::vector<std::filesystem::path> inputs;
  if (options.deck) {
    for (const char* name : {"tamu.dat", "tamur.dat"}) inputs.emplace_back(path_in(*options.deck, name));
  }
  for (const BasisOperand& operand : options.bases)
    if (operand.is_file) inputs.emplace_back(operand.text);
  return inputs;
}

// Whether `path` is a stream (support/atomic_file.hpp): it is written,
// never refused. A link that cannot be followed is left to the write to
// report.
bool is_stream(const std::filesystem::path& path) {
  try {
    return output_target(path).stream;
  } catch (const FileError&) {
    return false;
  }
}

// Refuses, before any work, an output target that is an input of this run
// (or a directory holding one), or one that exists without --force. The
// atomic writes refuse again a target that appears meanwhile.
void check_targets(const ComputeOptions& options) {
  if (options.output == "-") return;
  if (is_stream(options.output)) return;
  std::vector<std::string> targets = {options.output};
  if (options.format == ComputeFormat::csv) targets.push_back(basis_companion_path(options.output));
  const std::vector<std::filesystem::path> inputs = input_files(options);
  for (const std::string& target : targets) {
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, ignored)) || is_stream(target)) continue;
    const auto holds = [&](const std::filesystem::path& input) {
      std::error_code error;
      if (std::filesystem::equivalent(target, input, error)) return true;
      if (!std::filesystem::is_directory(target, error)) return false;
      // An input inside the directory the output would replace.
      const std::filesystem::path folder = std::filesystem::weakly_canonical(target, error);
      const std::filesystem::path file = std::filesystem::weakly_canonical(input, error);
      if (error) return false;
      const auto mismatch = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
      return mismatch.first == folder.end();
    };
    // A file output cannot replace a directory, --force or not.
    if (options.format != ComputeFormat::mtx && std::filesystem::is_directory(target, ignored))
      throw FileError(target, "is a directory");
    if (std::any_of(inputs.begin(), inputs.end(), holds))
      throw FileError(target, "is an input of this run; not overwritten");
    if (!options.force) throw FileError(target, "exists; not overwritten (--force replaces it)");
  }
}

// CSV or JSON, computed into the output as it is written.
void compute_text(const ComputedRun& run, const ComputeOptions& options, std::ostream& out) {
  const bool csv = options.format == ComputeFormat::csv;
  const auto compute_into = [&](TextTarget target) {
    if (csv) {
      CsvWriter writer(run, std::move(target));
      compute_all(run, options, writer);
    } else {
      JsonWriter writer(run, std::move(target));
      compute_all(run, options, writer);
    }
  };
  if (options.output == "-") {
    const ByteSink sink = [&](std::string_view bytes) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Said at the first refused piece, not after computing the rest.
      if (!out) throw FileError("standard output", cannot_write(stream_failure(out).value_or(0)));
    };
    compute_into({sink, spill_directory({}, true), "standard output"});
    if (const auto failure = stream_failure(out)) throw FileError("standard output", cannot_write(*failure));
    return;
  }
  AtomicFile elements(options.output, existing_of(options));
  const ByteSink sink = [&](std::string_view bytes) { elements.write(bytes); };
  const bool stream = elements.renamed_onto().empty();
  // The basis companion does not depend on the elements: with a core to
  // spare, its text is made while the first pass is planned.
  const bool companion = csv && !stream;
  std::packaged_task<std::string()> make_companion([&run] { return basis_csv(run); });
  std::future<std::string> companion_text;
  std::optional<ThreadBeside> companion_maker;
  if (companion && threads_for(options.threads) > 1) {
    companion_text = make_companion.get_future();
    companion_maker.emplace([&make_companion] { make_companion(); });
  }
  compute_into({sink, spill_directory(elements.renamed_onto(), stream), options.output});
  // A stream (a pipe, /dev/null) gets the elements alone, as standard
  // output does: a companion named after a device would be a stray file
  // beside it (/dev/null.basis.csv).
  if (!companion) {
    elements.commit();
    return;
  }
  // Both files are written whole beside their targets before either
  // replaces anything, and both targets change or neither.
  AtomicFile basis(basis_companion_path(options.output), existing_of(options));
  basis.write(companion_text.valid() ? companion_text.get() : basis_csv(run));
  AtomicFile* const together[] = {&elements, &basis};
  commit_files_together(together);
}

bool same_orbits(const std::vector<Orbit>& a, const std::vector<Orbit>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Orbit& x, const Orbit& y) {
    return x.n == y.n && x.l == y.l && x.jh == y.jh && x.mh == y.mh;
  });
}

// The Matrix Market and HDF5 layouts hold one basis per set number, where
// a deck pair gives set s twice: from tamu.dat for Y0..SZ and from
// tamur.dat for R. The two become one set when both decks hold the same
// orbits with the same phase flag, as spme deck writes them; otherwise the
// two cannot share the layout, and the diagnostic says how to write them.
ComputedRun one_basis_per_set(ComputedRun run, const std::string& output) {
  std::vector<ComputedSet> merged;
  for (ComputedSet& set : run.sets) {
    const auto same =
        std::find_if(merged.begin(), merged.end(), [&](const ComputedSet& s) { return s.set == set.set; });
    if (same == merged.end()) {
      merged.push_back(std::move(set));
      continue;
    }
    if (!same_orbits(same->orbits, set.orbits) || same->radial_phase != set.radial_phase) {
      std::string problem = "set ";
      problem.append(std::to_string(set.set)).append(" of ").append(set.source).append(" is not set ");
      problem.append(std::to_string(set.set)).append(" of ").append(same->source);
      problem.append(
          " (orbits or phase flag), and this format holds one basis per set: write R (--ops R) and the "
          "other operators into two outputs");
      throw FileError(output, problem);
    }
    same->source.append(", ").append(set.source);
    for (ComputedOperator& op : set.operators) same->operators.push_back(std::move(op));
  }
  run.sets = std::move(merged);
  return run;
}

void compute_output(const ComputedRun& run, const ComputeOptions& options, std::ostream& out) {
  switch (options.format) {
    case ComputeFormat::csv:
    case ComputeFormat::json:
      compute_text(run, options, out);
      break;
    case ComputeFormat::mtx: {
      const ComputedRun merged = one_basis_per_set(run, options.output);
      MatrixMarketWriter writer(merged, options.output, existing_of(options));
      compute_all(run, options, writer);
      break;
    }
    case ComputeFormat::hdf5: {
      const ComputedRun merged = one_basis_per_set(run, options.output);
      const std::unique_ptr<ElementWriter> writer =
          make_hdf5_writer(merged, options.output, existing_of(options), options.deflate);
      compute_all(run, options, *writer);
      break;
    }
  }
}

}  // namespace

int compute_command(std::span<const std::string_view> args, std::ostream& out, std::ostream&) {
  const ComputeOptions options = parse_compute_options(args);
  check_targets(options);
  settle_allocator_for_long_runs();
  const ComputedRun run = gather_sets(options);
  // The pairs are counted only when a bound found without them does not fit.
  if (const std::optional<std::uint64_t> free_bytes = free_space_for(options);
      free_bytes && crude_output_bound(run, options) > *free_bytes)
    check_room(options, estimate_sets(run, options), run.scheme != Scheme::half, *free_bytes);
  compute_output(run, options, out);
  return 0;
}

}  // namespace spme
