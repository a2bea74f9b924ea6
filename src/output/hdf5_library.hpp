#pragma once
// What both sides of spme's HDF5 files share, the writer of compute's
// output and the reader behind diff: identifiers closed when they go, and
// the cause of a failure as HDF5's error stack gives it. Included only
// where the build has the HDF5 C library.

#include <hdf5.h>

#include <string>
#include <string_view>

#include "output/hdf5_cause.hpp"

namespace spme {

// An HDF5 identifier, closed by its own close function when it goes.
class Hdf5Handle {
 public:
  Hdf5Handle(hid_t id, herr_t (*closer)(hid_t)) : id_(id), close_(closer) {}
  ~Hdf5Handle() {
    if (id_ >= 0) close_(id_);
  }
  Hdf5Handle(Hdf5Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
  Hdf5Handle(const Hdf5Handle&) = delete;
  Hdf5Handle& operator=(const Hdf5Handle&) = delete;
  Hdf5Handle& operator=(Hdf5Handle&&) = delete;
  hid_t get() const { return id_; }
  // Closes now, for the file whose closing writes what is still cached.
  herr_t close() {
    const herr_t status = close_(id_);
    id_ = -1;
    return status;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// The innermost message of HDF5's error stack (the cause, e.g. "unable to
// open file: ... Permission denied"), which is then cleared.
inline std::string hdf5_cause() {
  std::string cause;
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned, const H5E_error2_t* error, void* data) -> herr_t {
        auto& text = *static_cast<std::string*>(data);
        if (text.empty() && error->desc != nullptr) text = error->desc;
        return 0;
      },
      &cause);
  H5Eclear2(H5E_DEFAULT);
  return hdf5_cause_line(cause);
}

}  // namespace spme
