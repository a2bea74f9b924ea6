#pragma once
// The room an output of `spme compute` will take, estimated from the basis
// before anything is computed, against the free space of the file system
// it goes to: a run whose output cannot fit is refused at once instead of
// failing when the disk is full, hours later.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/compute_options.hpp"
#include "elements/computed.hpp"

namespace spme {

// What one set will write: per output, its name as the writers give it and
// the number of elements it may hold at most.
struct SetEstimate {
  int set = 1;
  std::size_t orbits = 0;
  std::vector<std::string> names;
  std::vector<std::uint64_t> elements;
};

// A bound on the bytes of the output found without any walk over the
// pairs: every pair of every set an element of every output, each element
// 64 bytes. When it fits, the count below is not needed.
std::uint64_t crude_output_bound(const ComputedRun& run, const ComputeOptions& options);

// What each set of `run` will write, from the engines' count of the pairs
// their selection rules leave (no element is computed).
std::vector<SetEstimate> estimate_sets(const ComputedRun& run, const ComputeOptions& options);

// The bytes the output may take at most while it is written: the output
// itself, and the largest operator once more (an operator that waited in a
// scratch file is held twice while it is copied into its place). An
// estimate: each value's text is taken as 18 characters, the mean of the
// shortest decimals of these elements.
std::uint64_t estimated_output_bytes(std::span<const SetEstimate> sets, ComputeFormat format, bool standard);

// The bytes free for an unprivileged user on the file system the output
// goes to; none for standard output and streams, which keep nothing, or
// when the file system does not say.
std::optional<std::uint64_t> free_space_for(const ComputeOptions& options);

// Throws FileError naming the output when the estimate exceeds
// `free_bytes`, with both figures.
void check_room(const ComputeOptions& options, std::span<const SetEstimate> sets, bool standard,
                std::uint64_t free_bytes);

}  // namespace spme
