// Placeholders until the Matrix Market and HDF5 writers are built.
#include "output/hdf5_file.hpp"
#include "output/matrix_market.hpp"

namespace spme {

void write_matrix_market(const ComputedRun&, const std::filesystem::path& directory, Existing) {
  throw FileError(directory.string(), "Matrix Market output is not available yet");
}
bool hdf5_available() { return false; }
void write_hdf5(const ComputedRun&, const std::filesystem::path& file, Existing) {
  throw FileError(file.string(), "HDF5 output is not available yet");
}

}  // namespace spme
