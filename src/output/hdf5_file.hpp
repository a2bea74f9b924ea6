#pragma once
// Computed elements as one HDF5 file: the basis table, and per set and
// operator the elements with the conventions as attributes.

#include <filesystem>

#include "elements/computed.hpp"
#include "support/atomic_file.hpp"

namespace spme {

// Whether this build can write HDF5 files (the library was found).
bool hdf5_available();

// Writes `run` to `file`. Throws FileError (also when !hdf5_available()).
void write_hdf5(const ComputedRun& run, const std::filesystem::path& file, Existing existing);

}  // namespace spme
