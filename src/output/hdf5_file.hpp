#pragma once
// Computed elements as one HDF5 file: the basis table, and per set and
// operator the elements with the conventions as attributes.

#include <cstddef>
#include <filesystem>
#include <memory>

#include "elements/computed.hpp"
#include "output/element_writer.hpp"
#include "support/atomic_file.hpp"

namespace spme {

// Whether this build can write HDF5 files (the library was found).
bool hdf5_available();

// The elements of an operator's chunk: an operator of more is stored in
// whole chunks of this many, the last one allocated whole.
inline constexpr std::size_t hdf5_chunk_entries = 32768;

// The file written as the elements are computed: each operator's row,
// column and value in chunked datasets that grow block by block (an
// operator of few elements gets plain datasets of its exact size), so that
// no more than a chunk per operator is held in memory. `deflate` 1..9
// compresses every dataset with the library's deflate filter (0: none).
// `run` holds one basis per set number: the sets handed to begin_set may
// repeat a number, with the same orbits (further operators of that set).
// Throws FileError (also when !hdf5_available()).
std::unique_ptr<ElementWriter> make_hdf5_writer(const ComputedRun& run, const std::filesystem::path& file,
                                                Existing existing, int deflate = 0);

// Writes `run` to `file`. Throws FileError (also when !hdf5_available()).
void write_hdf5(const ComputedRun& run, const std::filesystem::path& file, Existing existing);

}  // namespace spme
