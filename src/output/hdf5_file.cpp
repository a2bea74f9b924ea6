// One HDF5 file (the C library of Debian's libhdf5-dev) holding, per set, the
// basis table and, per operator, the elements of the lower triangle as three
// parallel datasets row, column, value, with the conventions as attributes:
//
//   /                     spme_version, values, oscillator_length, triangle, index_base
//   /set1                 set, source, orbits, radial_phase, sx_only
//   /set1/basis/          index n l jh mh (int32), label (string), projection (float64)
//   /set1/Y0/             row column (int32, from 1), value (float64);
//                         label, threshold, shape, entries
#include "output/hdf5_file.hpp"

#include <hdf5.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/orbit_label.hpp"
#include "core/version.hpp"
#include "output/basis_table.hpp"
#include "output/component_name.hpp"
#include "text/utf8_text.hpp"

namespace spme {
namespace {

// An HDF5 identifier, closed by its own close function when it goes.
class Handle {
 public:
  Handle(hid_t id, herr_t (*closer)(hid_t)) : id_(id), close_(closer) {}
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&&) = delete;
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
std::string hdf5_cause() {
  std::string cause;
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned, const H5E_error2_t* error, void* data) -> herr_t {
        auto& text = *static_cast<std::string*>(data);
        // The first line: a description may run on over several.
        if (text.empty() && error->desc != nullptr)
          text = std::string(error->desc).substr(0, std::strcspn(error->desc, "\r\n"));
        return 0;
      },
      &cause);
  H5Eclear2(H5E_DEFAULT);
  return cause;
}

class Writer {
 public:
  explicit Writer(std::string target) : target_(std::move(target)) {}

  [[noreturn]] void fail(const std::string& what) const {
    std::string problem = "HDF5 cannot ";
    problem.append(what);
    const std::string cause = hdf5_cause();
    if (!cause.empty()) problem.append(": ").append(cause);
    throw FileError(target_, problem);
  }
  hid_t checked(hid_t id, const std::string& what) const {
    if (id < 0) fail(what);
    return id;
  }
  void checked_status(herr_t status, const std::string& what) const {
    if (status < 0) fail(what);
  }

  Handle group(hid_t parent, const std::string& name) const {
    return {
        checked(H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), "create the group " + name),
        H5Gclose};
  }

  // A variable-length UTF-8 string type, which h5py reads as str.
  Handle string_type() const {
    Handle type(checked(H5Tcopy(H5T_C_S1), "make a string type"), H5Tclose);
    checked_status(H5Tset_size(type.get(), H5T_VARIABLE), "make a string type");
    checked_status(H5Tset_cset(type.get(), H5T_CSET_UTF8), "make a string type");
    return type;
  }

  void attribute(hid_t object, const char* name, const std::string& text) const {
    const Handle type = string_type();
    write_attribute(object, name, type.get(), H5S_SCALAR, 1, [&](hid_t attribute) {
      const std::string valid = valid_utf8(text);  // the type says UTF-8
      const char* pointer = valid.c_str();
      return H5Awrite(attribute, type.get(), &pointer);
    });
  }
  void attribute(hid_t object, const char* name, double value) const {
    write_attribute(object, name, H5T_IEEE_F64LE, H5S_SCALAR, 1,
                    [&](hid_t attribute) { return H5Awrite(attribute, H5T_NATIVE_DOUBLE, &value); });
  }
  void attribute(hid_t object, const char* name, long long value) const {
    write_attribute(object, name, H5T_STD_I64LE, H5S_SCALAR, 1,
                    [&](hid_t attribute) { return H5Awrite(attribute, H5T_NATIVE_LLONG, &value); });
  }
  void attribute(hid_t object, const char* name, const std::array<long long, 2>& values) const {
    write_attribute(object, name, H5T_STD_I64LE, H5S_SIMPLE, 2,
                    [&](hid_t attribute) { return H5Awrite(attribute, H5T_NATIVE_LLONG, values.data()); });
  }

  void dataset(hid_t parent, const char* name, const std::vector<int>& values) const {
    write_dataset(parent, name, H5T_STD_I32LE, H5T_NATIVE_INT, values.size(), values.data());
  }
  void dataset(hid_t parent, const char* name, const std::vector<double>& values) const {
    write_dataset(parent, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, values.size(), values.data());
  }
  void dataset(hid_t parent, const char* name, const std::vector<std::string>& values) const {
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& text : values) pointers.push_back(text.c_str());
    const Handle type = string_type();
    write_dataset(parent, name, type.get(), type.get(), pointers.size(), pointers.data());
  }

 private:
  template <typename Write>
  void write_attribute(hid_t object, const char* name, hid_t file_type, H5S_class_t shape, hsize_t size,
                       Write&& write) const {
    const std::string what = std::string("write the attribute ").append(name);
    Handle space(shape == H5S_SCALAR ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &size, nullptr), H5Sclose);
    checked(space.get(), what);
    const Handle attribute(checked(H5Acreate2(object, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT), what),
                           H5Aclose);
    checked_status(write(attribute.get()), what);
  }

  void write_dataset(hid_t parent, const char* name, hid_t file_type, hid_t memory_type, std::size_t size,
                     const void* data) const {
    const std::string what = std::string("write the dataset ").append(name);
    const hsize_t dims = size;
    const Handle space(checked(H5Screate_simple(1, &dims, nullptr), what), H5Sclose);
    const Handle set(
        checked(H5Dcreate2(parent, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), what),
        H5Dclose);
    // An empty dataset has nothing to write (and HDF5 wants no buffer).
    if (size > 0) checked_status(H5Dwrite(set.get(), memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data), what);
  }

  std::string target_;
};

void write_basis(const Writer& out, hid_t set_group, const ComputedSet& set, Scheme scheme) {
  const Handle basis = out.group(set_group, "basis");
  std::vector<int> index, n, l, jh, mh;
  std::vector<std::string> labels;
  std::vector<double> projections;
  int k = 0;
  for (const Orbit& orbit : set.orbits) {
    index.push_back(++k);
    n.push_back(orbit.n);
    l.push_back(orbit.l);
    jh.push_back(orbit.jh);
    mh.push_back(orbit.mh);
    labels.push_back(basis_label(orbit, scheme));
    projections.push_back(signed_projection(orbit));
  }
  out.dataset(basis.get(), "index", index);
  out.dataset(basis.get(), "n", n);
  out.dataset(basis.get(), "l", l);
  out.dataset(basis.get(), "jh", jh);
  out.dataset(basis.get(), "mh", mh);
  out.dataset(basis.get(), "label", labels);
  out.dataset(basis.get(), "projection", projections);
}

void write_operator(const Writer& out, hid_t set_group, const ComputedSet& set, const ComputedOperator& op) {
  const Handle group = out.group(set_group, component_name(op));
  out.attribute(group.get(), "label", op.label);
  if (op.mu) out.attribute(group.get(), "mu", static_cast<long long>(*op.mu));
  out.attribute(group.get(), "threshold", op.threshold);
  const auto size = static_cast<long long>(set.orbits.size());
  out.attribute(group.get(), "shape", std::array<long long, 2>{size, size});
  out.attribute(group.get(), "entries", static_cast<long long>(op.elements.size()));
  // One column at a time, so that no more than one copy is held at once.
  {
    std::vector<int> rows;
    rows.reserve(op.elements.size());
    for (const Entry& e : op.elements) rows.push_back(e.row);
    out.dataset(group.get(), "row", rows);
  }
  {
    std::vector<int> columns;
    columns.reserve(op.elements.size());
    for (const Entry& e : op.elements) columns.push_back(e.column);
    out.dataset(group.get(), "column", columns);
  }
  std::vector<double> values;
  values.reserve(op.elements.size());
  for (const Entry& e : op.elements) values.push_back(e.value);
  out.dataset(group.get(), "value", values);
}

}  // namespace

bool hdf5_available() { return true; }

void write_hdf5(const ComputedRun& run, const std::filesystem::path& file, Existing existing) {
  // HDF5 is to install no exit handler (it would close, at exit, files it
  // still holds after a failure) and is not to print its own error stack:
  // the cause goes into the one diagnostic line.
  H5dont_atexit();
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  // The file is built in memory (the core driver without a backing store)
  // and its image written out as an ordinary file: HDF5 itself never meets
  // the file system, whose failures (a full disk, a file-size limit, a
  // pipe) are then reported like those of every other output.
  AtomicFile output(file, existing);
  const Writer out(file.string());
  std::vector<char> image;
  {
    const Handle access(out.checked(H5Pcreate(H5P_FILE_ACCESS), "make a file access list"), H5Pclose);
    out.checked_status(H5Pset_fapl_core(access.get(), std::size_t{1} << 22, false), "keep the file in memory");
    Handle h5(
        out.checked(H5Fcreate(file.filename().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), "create the file"),
        H5Fclose);
    const hid_t root = h5.get();
    out.attribute(root, "spme_version", std::string(spme_version));
    out.attribute(root, "values", std::string(run.values == ValueKind::exact ? "exact" : "legacy"));
    out.attribute(root, "oscillator_length", run.length);
    out.attribute(root, "triangle", std::string(triangle_text(run.scheme)));
    if (run.scheme != Scheme::half) {
      out.attribute(root, "scheme", std::string(name_of(run.scheme)));
      out.attribute(root, "radial_phase", std::string(name_of(run.radial_phase)));
      if (run.scheme == Scheme::j) out.attribute(root, "convention", std::string(name_of(run.convention)));
    }
    out.attribute(root, "index_base", 1LL);
    for (const ComputedSet& set : run.sets) {
      const Handle group = out.group(root, "set" + std::to_string(set.set));
      out.attribute(group.get(), "set", static_cast<long long>(set.set));
      out.attribute(group.get(), "source", set.source);
      out.attribute(group.get(), "orbits", static_cast<long long>(set.orbits.size()));
      // The batch run's flags; the standard operators' phase is the file's.
      if (run.scheme == Scheme::half) {
        out.attribute(group.get(), "radial_phase", set.radial_phase ? 1LL : 0LL);
        out.attribute(group.get(), "sx_only", set.sx_only ? 1LL : 0LL);
      }
      write_basis(out, group.get(), set, run.scheme);
      for (const ComputedOperator& op : set.operators) write_operator(out, group.get(), set, op);
    }
    out.checked_status(H5Fflush(root, H5F_SCOPE_GLOBAL), "complete the file");
    const ssize_t size = H5Fget_file_image(root, nullptr, 0);
    if (size < 0) out.fail("complete the file");
    image.resize(static_cast<std::size_t>(size));
    if (H5Fget_file_image(root, image.data(), image.size()) != size) out.fail("complete the file");
    out.checked_status(h5.close(), "complete the file");
  }
  output.write(std::string_view(image.data(), image.size()));
  output.commit();
}

}  // namespace spme
