// One HDF5 file (the C library of Debian's libhdf5-dev) holding, per set, the
// basis table and, per operator, the elements of the lower triangle as three
// parallel datasets row, column, value, with the conventions as attributes:
//
//   /                     spme_version, values, oscillator_length, triangle, index_base
//   /set1                 set, source, orbits, radial_phase, sx_only
//   /set1/basis/          index n l jh mh (int32), label (string), projection (float64)
//   /set1/Y0/             row column (int32, from 1), value (float64);
//                         label, threshold, shape, entries
//
// The datasets of an operator grow chunk by chunk as its elements arrive;
// one that ends within its first chunk is written plain, at its exact size.
#include "output/hdf5_file.hpp"

#include <hdf5.h>

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/orbit_label.hpp"
#include "core/version.hpp"
#include "output/basis_table.hpp"
#include "output/component_name.hpp"
#include "output/hdf5_library.hpp"
#include "text/utf8_text.hpp"

namespace spme {
namespace {

// Wraps the HDF5 calls used here so that any negative id or status becomes a FileError naming the
// target file.
class Writer {
 public:
  explicit Writer(std::string target) : target_(std::move(target)) {}

  // The message reads "HDF5 cannot <what>: <cause>", and the colon is dropped when hdf5_cause
  // gives nothing.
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

  // The returned handle closes the group when it goes, and a name already in parent makes the
  // creation fail and throw.
  Hdf5Handle group(hid_t parent, const std::string& name) const {
    return {
        checked(H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), "create the group " + name),
        H5Gclose};
  }

  // A variable-length UTF-8 string type, which h5py reads as str.
  Hdf5Handle string_type() const {
    Hdf5Handle type(checked(H5Tcopy(H5T_C_S1), "make a string type"), H5Tclose);
    // With a variable size, each value is a pointer to a null-terminated text, which is why the
    // writers hand HDF5 the address of a char pointer.
    checked_status(H5Tset_size(type.get(), H5T_VARIABLE), "make a string type");
    checked_status(H5Tset_cset(type.get(), H5T_CSET_UTF8), "make a string type");
    return type;
  }

  void attribute(hid_t object, const char* name, const std::string& text) const {
    const Hdf5Handle type = string_type();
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
  // A one-dimensional attribute of two 64-bit integers, which the operators use for their shape.
  void attribute(hid_t object, const char* name, const std::array<long long, 2>& values) const {
    write_attribute(object, name, H5T_STD_I64LE, H5S_SIMPLE, 2,
                    [&](hid_t attribute) { return H5Awrite(attribute, H5T_NATIVE_LLONG, values.data()); });
  }

  // Contiguous datasets of exactly values.size() elements, stored as little-endian 32-bit integers
  // whatever the native int width.
  void dataset(hid_t parent, const char* name, const std::vector<int>& values) const {
    write_dataset(parent, name, H5T_STD_I32LE, H5T_NATIVE_INT, values.size(), values.data());
  }
  void dataset(hid_t parent, const char* name, const std::vector<double>& values) const {
    write_dataset(parent, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, values.size(), values.data());
  }
  // A dataset of `size` values stored in chunks of `chunk`, extendible
  // when `grows`, compressed when `deflate` > 0.
  Hdf5Handle chunked_dataset(hid_t parent, const char* name, hid_t file_type, hsize_t size, hsize_t chunk, bool grows,
                             int deflate) const {
    const std::string what = std::string("write the dataset ").append(name);
    // A growing dataset has no upper bound, while a fixed one is capped at its starting size.
    const hsize_t most = grows ? H5S_UNLIMITED : size;
    const Hdf5Handle space(checked(H5Screate_simple(1, &size, &most), what), H5Sclose);
    const Hdf5Handle layout(checked(H5Pcreate(H5P_DATASET_CREATE), what), H5Pclose);
    // HDF5 needs a chunked layout both for an extendible dataset and for the deflate filter.
    checked_status(H5Pset_chunk(layout.get(), 1, &chunk), what);
    if (deflate > 0) checked_status(H5Pset_deflate(layout.get(), static_cast<unsigned>(deflate)), what);
    return {checked(H5Dcreate2(parent, name, file_type, space.get(), H5P_DEFAULT, layout.get(), H5P_DEFAULT), what),
            H5Dclose};
  }

  // Writes `count` values at `at` of a dataset, extending it first when
  // `extend`.
  void write_part(hid_t set, const char* name, hid_t memory_type, hsize_t at, hsize_t count, const void* data,
                  bool extend) const {
    const std::string what = std::string("write the dataset ").append(name);
    // An empty part selects nothing, so it is skipped before any extent or selection is touched.
    if (count == 0) return;
    if (extend) {
      // The new extent ends right after the part: at 32768 with count 32768 gives 65536.
      const hsize_t size = at + count;
      checked_status(H5Dset_extent(set, &size), what);
    }
    const Hdf5Handle file_space(checked(H5Dget_space(set), what), H5Sclose);
    // In the file the selection is count values from at; in memory it is a plain array of count.
    checked_status(H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, &at, nullptr, &count, nullptr), what);
    const Hdf5Handle memory_space(checked(H5Screate_simple(1, &count, nullptr), what), H5Sclose);
    checked_status(H5Dwrite(set, memory_type, memory_space.get(), file_space.get(), H5P_DEFAULT, data), what);
  }

  void dataset(hid_t parent, const char* name, const std::vector<std::string>& values) const {
    // The pointers point into values, which outlives the write.
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& text : values) pointers.push_back(text.c_str());
    const Hdf5Handle type = string_type();
    write_dataset(parent, name, type.get(), type.get(), pointers.size(), pointers.data());
  }

 private:
  template <typename Write>
  void write_attribute(hid_t object, const char* name, hid_t file_type, H5S_class_t shape, hsize_t size,
                       Write&& write) const {
    const std::string what = std::string("write the attribute ").append(name);
    // The handle takes the space before it is checked, and it never closes a negative id.
    Hdf5Handle space(shape == H5S_SCALAR ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &size, nullptr), H5Sclose);
    checked(space.get(), what);
    const Hdf5Handle attribute(
        checked(H5Acreate2(object, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT), what), H5Aclose);
    checked_status(write(attribute.get()), what);
  }

  void write_dataset(hid_t parent, const char* name, hid_t file_type, hid_t memory_type, std::size_t size,
                     const void* data) const {
    const std::string what = std::string("write the dataset ").append(name);
    const hsize_t dims = size;
    const Hdf5Handle space(checked(H5Screate_simple(1, &dims, nullptr), what), H5Sclose);
    const Hdf5Handle set(
        checked(H5Dcreate2(parent, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), what),
        H5Dclose);
    // An empty dataset has nothing to write (and HDF5 wants no buffer).
    if (size > 0) checked_status(H5Dwrite(set.get(), memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data), what);
  }

  // The file name every FileError carries.
  std::string target_;
};

// Writes one row per orbit across seven parallel datasets under basis; index counts 1, 2, 3 and so
// on, matching the index base of the elements.
void write_basis(const Writer& out, hid_t set_group, const ComputedSet& set, Scheme scheme) {
  const Hdf5Handle basis = out.group(set_group, "basis");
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

// Elements are held per operator up to a chunk, then written.
constexpr std::size_t chunk_entries = hdf5_chunk_entries;

// One operator's group and its three datasets as they grow.
class OperatorOutput {
 public:
  // Makes the operator's group and its attributes at once (mu only when the operator has one); the
  // element datasets wait for the first full chunk or for finish.
  OperatorOutput(const Writer& out, hid_t set_group, const ComputedOperator& op, std::size_t orbits, int deflate)
      : out_(out), group_(out.group(set_group, component_name(op))), deflate_(deflate) {
    out.attribute(group_.get(), "label", op.label);
    if (op.mu) out.attribute(group_.get(), "mu", static_cast<long long>(*op.mu));
    out.attribute(group_.get(), "threshold", op.threshold);
    const auto size = static_cast<long long>(orbits);
    // The matrix is orbits by orbits, for example [12, 12] for a set of 12 orbits.
    out.attribute(group_.get(), "shape", std::array<long long, 2>{size, size});
  }

  // Each time the buffer reaches chunk_entries it is appended to the file, so at most one chunk is
  // held; 70000 elements write two chunks of 32768 here and leave 4464 for finish.
  void add(const std::vector<Entry>& elements) {
    for (const Entry& e : elements) {
      rows_.push_back(e.row);
      columns_.push_back(e.column);
      values_.push_back(e.value);
      if (rows_.size() == chunk_entries) write_chunk();
    }
  }

  void finish() {
    // Once growing datasets exist, the remainder is appended to them; an empty remainder writes
    // nothing.
    if (!sets_.empty()) {
      write_chunk();
    } else if (deflate_ > 0 && !rows_.empty()) {
      const auto size = static_cast<hsize_t>(rows_.size());
      write_columns([&](const char* name, hid_t file_type) {
        return out_.chunked_dataset(group_.get(), name, file_type, size, size, false, deflate_);
      });
    } else {
      out_.dataset(group_.get(), "row", rows_);
      out_.dataset(group_.get(), "column", columns_);
      out_.dataset(group_.get(), "value", values_);
      // The plain branch bypasses write_columns, so the count is set here.
      written_ = rows_.size();
    }
    // entries is the total over every chunk written.
    out_.attribute(group_.get(), "entries", static_cast<long long>(written_));
  }

 private:
  // The held elements appended to growing datasets, made at the first chunk.
  void write_chunk() {
    // The datasets start at size 0 and are extended by each write.
    if (sets_.empty()) {
      for (const auto& [name, file_type] :
           {std::pair{"row", H5T_STD_I32LE}, std::pair{"column", H5T_STD_I32LE}, std::pair{"value", H5T_IEEE_F64LE}})
        sets_.push_back(out_.chunked_dataset(group_.get(), name, file_type, 0, chunk_entries, true, deflate_));
    }
    write_columns(
        [&](const char* name, hid_t) -> hid_t {
          // Picks the dataset by the first letter of its name: r for row, c for column, anything
          // else for value.
          return sets_[name[0] == 'r' ? 0 : name[0] == 'c' ? 1 : 2].get();
        },
        true);
  }

  // Writes the buffered columns at offset written_, then advances written_ and empties the
  // buffers; dataset_of either creates a dataset (the fixed case in finish) or returns an existing
  // one (write_chunk).
  template <class DatasetOf>
  void write_columns(DatasetOf&& dataset_of, bool extend = false) {
    const auto count = static_cast<hsize_t>(rows_.size());
    const auto at = static_cast<hsize_t>(written_);
    const auto part = [&](const char* name, hid_t file_type, hid_t memory_type, const void* data) {
      const auto set = dataset_of(name, file_type);
      out_.write_part(id_of(set), name, memory_type, at, count, data, extend);
    };
    part("row", H5T_STD_I32LE, H5T_NATIVE_INT, rows_.data());
    part("column", H5T_STD_I32LE, H5T_NATIVE_INT, columns_.data());
    part("value", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, values_.data());
    written_ += rows_.size();
    rows_.clear();
    columns_.clear();
    values_.clear();
  }
  // These overloads let dataset_of return either a raw id or an owning handle; a handle lives
  // until part returns, so the fixed dataset closes right after its write.
  static hid_t id_of(hid_t id) { return id; }
  static hid_t id_of(const Hdf5Handle& handle) { return handle.get(); }

  const Writer& out_;
  Hdf5Handle group_;
  int deflate_;
  std::vector<Hdf5Handle> sets_;  // row, column, value once they grow
  std::vector<int> rows_, columns_;
  std::vector<double> values_;
  // Elements already in the file: the offset of the next write.
  std::size_t written_ = 0;
};

// Owns the HDF5 file of one run: it writes the run's attributes on construction, one group per set
// number in begin_set, one OperatorOutput per operator in start, and flushes, closes and commits
// in finish.
class Hdf5Writer final : public ElementWriter {
 public:
  Hdf5Writer(const ComputedRun& run, const std::filesystem::path& file, Existing existing, int deflate)
      : run_(run), output_(file, existing), out_(file.string()), deflate_(deflate) {
    // HDF5 is to install no exit handler (it would close, at exit, files it
    // still holds after a failure) and is not to print its own error stack:
    // the cause goes into the one diagnostic line.
    H5dont_atexit();
    // No error handler is installed for the default stack, so nothing is printed.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const std::filesystem::path temporary = output_.hand_over();
    if (!temporary.empty()) {
      // HDF5 writes the temporary file beside the target by its name.
      h5_.emplace(
          out_.checked(H5Fcreate(temporary.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), "create the file"),
          H5Fclose);
    } else {
      // A stream (a pipe, a device) cannot be written at random places: the
      // file is built in memory (the core driver without a backing store)
      // and its image written out when complete.
      const Hdf5Handle access(out_.checked(H5Pcreate(H5P_FILE_ACCESS), "make a file access list"), H5Pclose);
      // Memory grows by 4 MiB (1 << 22 bytes) at a time, and false keeps no backing file, so
      // closing writes nothing to disk.
      out_.checked_status(H5Pset_fapl_core(access.get(), std::size_t{1} << 22, false), "keep the file in memory");
      h5_.emplace(
          out_.checked(H5Fcreate(file.filename().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), "create the file"),
          H5Fclose);
      in_memory_ = true;
    }
    const hid_t root = h5_->get();
    out_.attribute(root, "spme_version", std::string(spme_version));
    out_.attribute(root, "values", std::string(run.values == ValueKind::exact ? "exact" : "legacy"));
    out_.attribute(root, "oscillator_length", run.length);
    out_.attribute(root, "triangle", std::string(triangle_text(run.scheme)));
    // The half scheme records its phase and flags per set in begin_set; the other schemes record
    // the scheme and phase once here, and the convention only for j.
    if (run.scheme != Scheme::half) {
      out_.attribute(root, "scheme", std::string(name_of(run.scheme)));
      out_.attribute(root, "radial_phase", std::string(name_of(run.radial_phase)));
      if (run.scheme == Scheme::j) out_.attribute(root, "convention", std::string(name_of(run.convention)));
    }
    out_.attribute(root, "index_base", 1LL);
  }

  // Prefers the run's own set of the same number (the last match wins) and falls back to the one
  // handed in; a repeated number reuses the group made the first time, so its basis is written
  // once.
  void begin_set(const ComputedSet& computed) override {
    const ComputedSet* set = &computed;
    for (const ComputedSet& s : run_.sets)
      if (s.set == computed.set) set = &s;
    set_ = set;
    if (set_groups_.contains(set->set)) return;
    Hdf5Handle group = out_.group(h5_->get(), "set" + std::to_string(set->set));
    out_.attribute(group.get(), "set", static_cast<long long>(set->set));
    out_.attribute(group.get(), "source", set->source);
    out_.attribute(group.get(), "orbits", static_cast<long long>(set->orbits.size()));
    // The batch run's flags; the standard operators' phase is the file's.
    if (run_.scheme == Scheme::half) {
      out_.attribute(group.get(), "radial_phase", set->radial_phase ? 1LL : 0LL);
      out_.attribute(group.get(), "sx_only", set->sx_only ? 1LL : 0LL);
    }
    write_basis(out_, group.get(), *set, run_.scheme);
    set_groups_.emplace(set->set, std::move(group));
  }

  // begin_set must come first, since it sets set_ and makes the group that at looks up.
  void start(std::span<const ComputedOperator> outputs, BlockSlots) override {
    operators_.clear();
    const hid_t group = set_groups_.at(set_->set).get();
    for (const ComputedOperator& op : outputs) operators_.emplace_back(out_, group, op, set_->orbits.size(), deflate_);
  }

  // Block k belongs to the k-th output of the last start; the slot is not used here.
  void emit(int, BlockElements& block) override {
    for (std::size_t k = 0; k < block.size(); ++k) operators_[k].add(block[k]);
  }

  // Each finish writes the operator's remainder and its entries count, and the clear closes its
  // groups and datasets.
  void end_set() override {
    for (OperatorOutput& op : operators_) op.finish();
    operators_.clear();
  }

  void finish() override {
    // The set groups close before the file is flushed and closed, so none is left open.
    set_groups_.clear();
    const hid_t root = h5_->get();
    out_.checked_status(H5Fflush(root, H5F_SCOPE_GLOBAL), "complete the file");
    if (in_memory_) {
      // Called with no buffer, H5Fget_file_image gives the image's size; the second call must fill
      // exactly that many bytes.
      const ssize_t size = H5Fget_file_image(root, nullptr, 0);
      if (size < 0) out_.fail("complete the file");
      std::vector<char> image(static_cast<std::size_t>(size));
      if (H5Fget_file_image(root, image.data(), image.size()) != size) out_.fail("complete the file");
      out_.checked_status(h5_->close(), "complete the file");
      output_.write(std::string_view(image.data(), image.size()));
    } else {
      out_.checked_status(h5_->close(), "complete the file");
    }
    // The output appears under its target name only on commit.
    output_.commit();
  }

 private:
  // The run must outlive the writer, since begin_set searches its sets.
  const ComputedRun& run_;
  AtomicFile output_;
  Writer out_;
  int deflate_;
  std::optional<Hdf5Handle> h5_;
  bool in_memory_ = false;
  // Points into run_.sets, or at the set passed to begin_set when no set of its number is there.
  const ComputedSet* set_ = nullptr;
  // One group per set number, closed together in finish.
  std::map<int, Hdf5Handle> set_groups_;
  std::vector<OperatorOutput> operators_;
};

}  // namespace

bool hdf5_available() { return true; }

std::unique_ptr<ElementWriter> make_hdf5_writer(const ComputedRun& run, const std::filesystem::path& file,
                                                Existing existing, int deflate) {
  return std::make_unique<Hdf5Writer>(run, file, existing, deflate);
}

// The stored-run path writes without compression.
void write_hdf5(const ComputedRun& run, const std::filesystem::path& file, Existing existing) {
  Hdf5Writer writer(run, file, existing, 0);
  write_stored_run(run, writer);
}

}  // namespace spme
