#include "commands/output_room.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "commands/compute_requests.hpp"
#include "output/component_name.hpp"
#include "output/hdf5_file.hpp"
#include "support/atomic_file.hpp"
#include "support/file_error.hpp"

namespace spme {
namespace {

constexpr std::uint64_t value_characters = 18;

std::uint64_t digits(std::uint64_t x) {
  std::uint64_t count = 1;
  while (x >= 10) {
    x /= 10;
    ++count;
  }
  return count;
}

// The bytes of one element in each format (a row and a column index take
// the digits of the largest).
std::uint64_t element_bytes(ComputeFormat format, const SetEstimate& set, const std::string& name, bool standard) {
  const std::uint64_t index = digits(set.orbits);
  switch (format) {
    case ComputeFormat::csv:
      // "set,operator,[mu,]row,column,value\n"; the mu sits in the name
      // ("r^2Y_2_mu-1") with a few characters more than the column takes.
      return digits(static_cast<std::uint64_t>(set.set)) + 1 + name.size() + (standard ? 1 : 0) + 2 * index + 2 +
             value_characters + 1;
    case ComputeFormat::json:
      // ",\n" + 14 blanks + "[row, column, value]"
      return 2 + 14 + 1 + 2 * index + 4 + value_characters + 1;
    case ComputeFormat::mtx:
      return 2 * index + 2 + value_characters + 1;
    case ComputeFormat::hdf5:
      return 4 + 4 + 8;
  }
  return 0;
}

std::string size_text(std::uint64_t bytes) {
  char text[32];
  const double x = static_cast<double>(bytes);
  if (bytes >= (std::uint64_t{1} << 30))
    std::snprintf(text, sizeof text, "%.1f GiB", x / (1024.0 * 1024.0 * 1024.0));
  else
    std::snprintf(text, sizeof text, "%.1f MiB", x / (1024.0 * 1024.0));
  return text;
}

}  // namespace

std::uint64_t crude_output_bound(const ComputedRun& run, const ComputeOptions& options) {
  std::uint64_t outputs = 0;
  if (run.scheme == Scheme::half) {
    outputs = batch_operator_count;
  } else {
    for (const StandardOperator& op : options.standard) outputs += run.scheme == Scheme::m ? components(op).size() : 1;
  }
  std::uint64_t pairs = 0;
  for (const ComputedSet& set : run.sets) pairs += static_cast<std::uint64_t>(set.orbits.size()) * set.orbits.size();
  return pairs * outputs * 64;
}

std::vector<SetEstimate> estimate_sets(const ComputedRun& run, const ComputeOptions& options) {
  std::vector<SetEstimate> sets;
  for (const ComputedSet& set : run.sets) {
    const std::vector<OutputCandidates> outputs =
        run.scheme != Scheme::half ? count_standard_candidates(set.orbits, standard_request(run, options))
                                   : count_candidates(set.orbits, element_request(set, options));
    SetEstimate estimate{set.set, set.orbits.size(), {}, {}};
    for (const OutputCandidates& output : outputs) {
      estimate.names.push_back(component_name(output.output));
      estimate.elements.push_back(output.pairs);
    }
    sets.push_back(std::move(estimate));
  }
  return sets;
}

std::uint64_t estimated_output_bytes(std::span<const SetEstimate> sets, ComputeFormat format, bool standard) {
  std::uint64_t total = 0, largest = 0;
  for (const SetEstimate& set : sets) {
    for (std::size_t k = 0; k < set.names.size(); ++k) {
      std::uint64_t elements = set.elements[k];
      // HDF5 stores an operator of more than a chunk in whole chunks.
      if (format == ComputeFormat::hdf5 && elements > hdf5_chunk_entries)
        elements = (elements + hdf5_chunk_entries - 1) / hdf5_chunk_entries * hdf5_chunk_entries;
      const std::uint64_t bytes = elements * element_bytes(format, set, set.names[k], standard);
      total += bytes;
      largest = std::max(largest, bytes);
    }
  }
  if (format != ComputeFormat::hdf5) return total + largest;
  // HDF5 writes each operator in its place: nothing waits. Its file holds
  // besides the elements each set's basis (five integers, the projection
  // and the label of each state, a label taking some 60 bytes of HDF5's
  // heap and reference), the group, attributes and chunk index of each
  // operator, and the file's own structures.
  constexpr std::uint64_t bytes_per_state = 96;
  constexpr std::uint64_t bytes_per_operator = 8 << 10;
  constexpr std::uint64_t bytes_per_file = 32 << 10;
  total += bytes_per_file;
  for (const SetEstimate& set : sets) total += set.orbits * bytes_per_state + set.names.size() * bytes_per_operator;
  return total;
}

std::optional<std::uint64_t> free_space_for(const ComputeOptions& options) {
  if (options.output == "-") return std::nullopt;
  // Every output, a Matrix Market directory too, is made beside the file
  // its target stands for (its links followed); a stream keeps nothing.
  std::filesystem::path file;
  try {
    const OutputTarget where = output_target(options.output);
    if (where.stream) return std::nullopt;
    file = where.file;
  } catch (const FileError&) {
    return std::nullopt;  // the write will say what is wrong
  }
  // A folder the output will make is on the file system of its parent.
  std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
  struct statvfs space {};
  while (::statvfs(directory.c_str(), &space) != 0) {
    if (errno != ENOENT || directory == "." || directory == directory.root_path())
      return std::nullopt;  // the write will say what is wrong
    directory = directory.has_parent_path() ? directory.parent_path() : ".";
  }
  return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

void check_room(const ComputeOptions& options, std::span<const SetEstimate> sets, bool standard,
                std::uint64_t free_bytes) {
  const std::uint64_t needed = estimated_output_bytes(sets, options.format, standard);
  if (needed <= free_bytes) return;
  std::uint64_t elements = 0;
  for (const SetEstimate& set : sets)
    for (const std::uint64_t count : set.elements) elements += count;
  std::string problem = "needs about ";
  problem.append(size_text(needed)).append(" (up to ").append(std::to_string(elements));
  problem.append(" elements) and its file system has ").append(size_text(free_bytes));
  problem.append(" free; nothing computed");
  throw FileError(options.output, problem);
}

}  // namespace spme
