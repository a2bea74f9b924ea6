// The HDF5 output of a build made without the HDF5 library.
#include "output/hdf5_file.hpp"

namespace spme {

bool hdf5_available() { return false; }

void write_hdf5(const ComputedRun&, const std::filesystem::path& file, Existing) {
  throw FileError(file.string(),
                  "this build of spme has no HDF5 output (build it with the HDF5 library, Debian's libhdf5-dev)");
}

}  // namespace spme
