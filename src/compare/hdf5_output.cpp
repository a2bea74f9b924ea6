// The HDF5 output of compute (the layout at the head of
// output/hdf5_file.cpp): the root's attributes give the scheme and
// conventions, each group "set<s>" its basis in basis/ (n, l, jh, mh) and
// one group per operator and component, with the attributes label and (for
// a component of a standard tensor) mu, and the datasets row, column and
// value.
#include <hdf5.h>

#include <cstring>
#include <string>
#include <vector>

#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"
#include "output/hdf5_library.hpp"
#include "records/record_error.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Appends the text hdf5_cause gives, when it is not empty.
  [[noreturn]] void fail(const std::string& problem) const {
    std::string text = problem;
    const std::string cause = hdf5_cause();
    if (!cause.empty()) text.append(": ").append(cause);
    throw OutputError(file_, 0, text);
  }

  // The returned handle closes the group with H5Gclose.
  Hdf5Handle group(hid_t parent, const std::string& name, const std::string& where) const {
    const hid_t id = H5Gopen2(parent, name.c_str(), H5P_DEFAULT);
    if (id < 0) fail("no group " + where);
    return {id, H5Gclose};
  }

  // The names of the links in `group`, in name order.
  std::vector<std::string> members(hid_t group, const std::string& where) const {
    H5G_info_t info{};
    if (H5Gget_info(group, &info) < 0) fail("cannot list " + where);
    std::vector<std::string> names;
    for (hsize_t k = 0; k < info.nlinks; ++k) {
      // Called first without a buffer to get the name's length without its terminator. The buffer
      // gets one byte more for the terminator, which is trimmed again after the second call.
      const ssize_t size = H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, k, nullptr, 0, H5P_DEFAULT);
      if (size < 0) fail("cannot list " + where);
      std::string name(static_cast<std::size_t>(size) + 1, '\0');
      H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, k, name.data(), name.size(), H5P_DEFAULT);
      name.resize(static_cast<std::size_t>(size));
      names.push_back(std::move(name));
    }
    return names;
  }

  // A negative result, an error, counts as absent.
  bool has_attribute(hid_t object, const char* name) const { return H5Aexists(object, name) > 0; }

  std::string text_attribute(hid_t object, const char* name, const std::string& where) const {
    const std::string what = "no string attribute " + std::string(name) + " on " + where;
    const hid_t id = H5Aopen(object, name, H5P_DEFAULT);
    if (id < 0) fail(what);
    const Hdf5Handle attribute(id, H5Aclose);
    const Hdf5Handle type(H5Aget_type(attribute.get()), H5Tclose);
    // Only variable-length strings are accepted; a fixed-length string attribute fails here.
    if (type.get() < 0 || H5Tget_class(type.get()) != H5T_STRING || H5Tis_variable_str(type.get()) <= 0) fail(what);
    // One string, read into one pointer: an attribute of several would be
    // read past it.
    const Hdf5Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (space.get() < 0 || H5Sget_simple_extent_npoints(space.get()) != 1) fail(what);
    // The memory type is a variable-length UTF-8 C string. H5Aread then stores a single pointer to
    // a string HDF5 allocates, which is freed with H5free_memory.
    const Hdf5Handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(memory.get(), H5T_VARIABLE);
    H5Tset_cset(memory.get(), H5T_CSET_UTF8);
    char* pointer = nullptr;
    if (H5Aread(attribute.get(), memory.get(), &pointer) < 0) fail(what);
    // A null pointer gives empty text.
    std::string text = pointer != nullptr ? pointer : "";
    H5free_memory(pointer);
    return text;
  }

  template <typename Number>
  Number number_attribute(hid_t object, const char* name, hid_t memory_type, const std::string& where) const {
    const std::string what = "no number attribute " + std::string(name) + " on " + where;
    const hid_t id = H5Aopen(object, name, H5P_DEFAULT);
    if (id < 0) fail(what);
    const Hdf5Handle attribute(id, H5Aclose);
    const Hdf5Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (H5Sget_simple_extent_npoints(space.get()) != 1) fail(what);
    Number value{};
    if (H5Aread(attribute.get(), memory_type, &value) < 0) fail(what);
    return value;
  }

  template <typename Number>
  std::vector<Number> dataset(hid_t group, const char* name, hid_t memory_type, const std::string& where) const {
    const std::string what = "no dataset " + where + "/" + name;
    const hid_t id = H5Dopen2(group, name, H5P_DEFAULT);
    if (id < 0) fail(what);
    const Hdf5Handle set(id, H5Dclose);
    const Hdf5Handle space(H5Dget_space(set.get()), H5Sclose);
    const hssize_t size = H5Sget_simple_extent_npoints(space.get());
    // A failed space gives a negative size and fails here.
    if (size < 0 || H5Sget_simple_extent_ndims(space.get()) != 1) fail(what);
    std::vector<Number> values(static_cast<std::size_t>(size));
    if (size > 0 && H5Dread(set.get(), memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
      fail("cannot read " + where + "/" + name);
    return values;
  }

 private:
  std::string file_;
};

}  // namespace

// Reads the root's attributes, then every set group's basis, then each set's operator groups. The
// elements go through an ElementGatherer, which needs all bases before the first element.
ComputedOutput read_hdf5_output(const std::string& path) {
  // No exit handler and no error stack printed by HDF5: its cause goes into
  // the one diagnostic line.
  H5dont_atexit();
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const Reader in(path);
  const hid_t id = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (id < 0) in.fail("HDF5 cannot open the file");
  const Hdf5Handle file(id, H5Fclose);
  const hid_t root = file.get();
  ComputedOutput output;
  OutputConventions& conventions = output.conventions;
  // A root without a scheme attribute is the batch run's output, so the conventions keep their
  // defaults, with the half scheme.
  if (in.has_attribute(root, "scheme")) {
    const std::string scheme = in.text_attribute(root, "scheme", "/");
    const std::string phase = in.text_attribute(root, "radial_phase", "/");
    const auto read_scheme = scheme_named(scheme);
    const auto read_phase = radial_phase_named(phase);
    if (!read_scheme || *read_scheme == Scheme::half || !read_phase)
      in.fail("not a scheme and radial phase of standard operators: " + quoted_field(scheme) + ", " +
              quoted_field(phase));
    conventions.scheme = *read_scheme;
    conventions.radial_phase = *read_phase;
    // When there is no convention attribute, the convention stays edmonds.
    if (in.has_attribute(root, "convention")) {
      const std::string convention = in.text_attribute(root, "convention", "/");
      const auto read = convention_named(convention);
      if (!read) in.fail("not a convention: " + quoted_field(convention));
      conventions.convention = *read;
    }
    // The length is required whenever a scheme is given.
    conventions.length = in.number_attribute<double>(root, "oscillator_length", H5T_NATIVE_DOUBLE, "/");
  }
  // The bases first: every element is checked against its set's.
  std::vector<std::pair<int, std::string>> sets;
  // Members come in name order, so "set10" comes before "set2"; finish later orders the sets by
  // number. Every member of the root must be "set" followed by an integer, as "set7" gives 7.
  for (const std::string& name : in.members(root, "/")) {
    const std::optional<int> set = name.starts_with("set") ? integer_from_text(name.substr(3)) : std::nullopt;
    if (!set) in.fail("/" + name + " is not a group of a set (set1, set2, ...)");
    const std::string where = "/" + name;
    const Hdf5Handle group = in.group(root, name, where);
    const Hdf5Handle basis = in.group(group.get(), "basis", where + "/basis");
    std::vector<std::vector<int>> numbers;
    for (const char* quantum : {"n", "l", "jh", "mh"})
      numbers.push_back(in.dataset<int>(basis.get(), quantum, H5T_NATIVE_INT, where + "/basis"));
    SetBasis read{.set = *set, .orbits = {}};
    // Orbit k takes entry k of each of the four parallel datasets.
    for (std::size_t k = 0; k < numbers[0].size(); ++k) {
      if (numbers[1].size() != numbers[0].size() || numbers[2].size() != numbers[0].size() ||
          numbers[3].size() != numbers[0].size())
        in.fail(where + "/basis: n, l, jh and mh of different lengths");
      read.orbits.push_back(Orbit{.n = numbers[0][k], .l = numbers[1][k], .jh = numbers[2][k], .mh = numbers[3][k]});
    }
    output.bases.push_back(std::move(read));
    // The group's name is kept so the second pass can open it again exactly.
    sets.emplace_back(*set, name);
  }
  ElementGatherer gatherer(path, output.bases);
  for (const auto& [set, name] : sets) {
    const std::string where = "/" + name;
    const Hdf5Handle group = in.group(root, name, where);
    for (const std::string& member : in.members(group.get(), where)) {
      // Every member other than basis must be an operator group with a label attribute.
      if (member == "basis") continue;
      const std::string at = where + "/" + member;
      const Hdf5Handle op = in.group(group.get(), member, at);
      const std::string label = in.text_attribute(op.get(), "label", at);
      std::optional<int> mu;
      if (in.has_attribute(op.get(), "mu"))
        mu = static_cast<int>(in.number_attribute<long long>(op.get(), "mu", H5T_NATIVE_LLONG, at));
      const std::vector<int> rows = in.dataset<int>(op.get(), "row", H5T_NATIVE_INT, at);
      const std::vector<int> columns = in.dataset<int>(op.get(), "column", H5T_NATIVE_INT, at);
      const std::vector<double> values = in.dataset<double>(op.get(), "value", H5T_NATIVE_DOUBLE, at);
      if (columns.size() != rows.size() || values.size() != rows.size())
        in.fail(at + ": row, column and value of different lengths");
      for (std::size_t k = 0; k < rows.size(); ++k)
        gatherer.add(set, label, mu, Entry{.row = rows[k], .column = columns[k], .value = values[k]},
                     shortest_text(values[k]), 0);
    }
  }
  // Sorts each listing, rejects repeated positions and orders the sets.
  output.side = std::move(gatherer).finish();
  return output;
}

}  // namespace spme
