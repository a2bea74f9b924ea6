#pragma once
// Computed elements as Matrix Market coordinate files, one per set and
// operator, for SciPy's mmread and every sparse-matrix package.

#include <filesystem>

#include "elements/computed.hpp"
#include "support/atomic_file.hpp"

namespace spme {

// Writes the files of `run` into the directory `directory`. Throws FileError.
void write_matrix_market(const ComputedRun& run, const std::filesystem::path& directory, Existing existing);

}  // namespace spme
