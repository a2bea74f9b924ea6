// The HDF5 output of a build made without the HDF5 library.
#include "output/hdf5_file.hpp"

namespace spme {

bool hdf5_available() { return false; }

std::unique_ptr<ElementWriter> make_hdf5_writer(const ComputedRun&, const std::filesystem::path& file, Existing, int) {
  throw FileError(file.string(),
                  "this build of spme has no HDF5 output (build it with the HDF5 library, Debian's libhdf5-dev)");
}

void write_hdf5(const ComputedRun& run, const std::filesystem::path& file, Existing existing) {
  make_hdf5_writer(run, file, existing);
}

}  // namespace spme
