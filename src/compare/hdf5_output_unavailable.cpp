// The HDF5 output read back, in a build made without the HDF5 library.
#include "compare/output_readers.hpp"
#include "support/file_error.hpp"

namespace spme {

ComputedOutput read_hdf5_output(const std::string& path) {
  throw FileError(path,
                  "an HDF5 file, which this build of spme cannot read (build it with the HDF5 library, Debian's "
                  "libhdf5-dev)");
}

}  // namespace spme
