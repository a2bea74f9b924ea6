// The extension module _spme behind the package spme (spme/__init__.py,
// which checks the arguments, names them in its errors and wraps the
// arrays into SciPy's sparse arrays): bases, and one operator's matrix at a
// time as the three arrays of the compressed sparse row format.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/version.hpp"
#include "elements/row_progress.hpp"
#include "python/bases.hpp"
#include "python/interrupt.hpp"
#include "python/matrices.hpp"
#include "records/record_error.hpp"
#include "support/file_error.hpp"

namespace py = pybind11;

namespace spme::python {
namespace {

// An unknown name throws std::invalid_argument, which translate_errors does not catch, so
// pybind11's default translation turns it into a ValueError.
Scheme scheme_of(const std::string& name) {
  if (const std::optional<Scheme> scheme = scheme_named(name)) return *scheme;
  throw std::invalid_argument("scheme takes \"m\", \"j\" or \"half\", not \"" + name + "\"");
}

template <typename Choice>
Choice choice_of(const char* argument, const std::string& name,
                 std::initializer_list<std::pair<std::string_view, Choice>> table) {
  std::string known;
  // The texts are collected while the table is searched, so a miss can list every choice: values
  // "fast" against {exact, legacy} gives: values takes "exact" or "legacy", not "fast".
  for (const auto& [text, choice] : table) {
    if (name == text) return choice;
    known.append(known.empty() ? "\"" : " or \"").append(text).append("\"");
  }
  throw std::invalid_argument(std::string(argument) + " takes " + known + ", not \"" + name + "\"");
}

// The table of a basis: n (from 0), l, 2j, 2m and the labels. In the
// j-scheme a row is an orbital, without a projection: 2m is 0.
py::tuple basis_table(const ModuleBasis& basis) {
  const auto size = static_cast<py::ssize_t>(basis.orbits.size());
  py::array_t<std::int32_t> n(size), l(size), j2(size), m2(size);
  // Unchecked views skip bounds checks; the loop keeps k below size, the length of all four
  // arrays.
  auto nv = n.mutable_unchecked<1>();
  auto lv = l.mutable_unchecked<1>();
  auto jv = j2.mutable_unchecked<1>();
  auto mv = m2.mutable_unchecked<1>();
  py::list labels;
  for (py::ssize_t k = 0; k < size; ++k) {
    const Orbit& o = basis.orbits[static_cast<std::size_t>(k)];
    // The table counts n from 0 while Orbit counts it from 1. jh and mh become 2j and 2m through
    // 2x-1: jh = 2 gives j2 = 3, that is j = 3/2.
    nv(k) = o.n - 1;
    lv(k) = o.l;
    jv(k) = 2 * o.jh - 1;
    mv(k) = basis.scheme == Scheme::j ? 0 : 2 * o.mh - 1;
    labels.append(state_label(basis, static_cast<std::size_t>(k)));
  }
  return py::make_tuple(n, l, j2, m2, labels);
}

// The compressed sparse row arrays (data, indices, indptr) of elements in
// row-major order with rows and columns from 1, the columns of each row
// put in increasing order.
template <typename Index>
py::tuple csr_arrays(std::vector<Entry>& elements, std::size_t size) {
  // indptr needs size+1 entries: one start per row plus the end of the last row.
  const auto nnz = static_cast<py::ssize_t>(elements.size());
  py::array_t<double> data(nnz);
  py::array_t<Index> indices(nnz);
  py::array_t<Index> indptr(static_cast<py::ssize_t>(size) + 1);
  double* values = data.mutable_data();
  Index* columns = indices.mutable_data();
  Index* starts = indptr.mutable_data();
  {
    // The GIL is released for the fill, which touches only the raw pointers taken before the
    // release and no Python object.
    const py::gil_scoped_release release;
    std::size_t row = 0;
    starts[0] = 0;
    // Elements must come grouped by row in increasing order. Each new row first fills the starts
    // of the empty rows before it. With size 3 and rows [1,1,3]: starts[0]=0, then at k=2
    // starts[1]=starts[2]=2, and after the loop starts[3]=3, giving indptr [0,2,2,3].
    for (std::size_t k = 0; k < elements.size();) {
      const auto this_row = static_cast<std::size_t>(elements[k].row - 1);
      while (row < this_row) starts[++row] = static_cast<Index>(k);
      std::size_t end = k;
      while (end < elements.size() && elements[end].row == elements[k].row) ++end;
      const auto first = elements.begin() + static_cast<std::ptrdiff_t>(k);
      const auto last = elements.begin() + static_cast<std::ptrdiff_t>(end);
      const auto by_column = [](const Entry& a, const Entry& b) { return a.column < b.column; };
      // Sorts the caller's vector in place, one row's span at a time, and only when that span is
      // out of order.
      if (!std::is_sorted(first, last, by_column)) std::sort(first, last, by_column);
      for (std::size_t e = k; e < end; ++e) {
        values[e] = elements[e].value;
        // Columns become 0-based, as the compressed sparse row format expects.
        columns[e] = static_cast<Index>(elements[e].column - 1);
      }
      k = end;
    }
    while (row < size) starts[++row] = static_cast<Index>(elements.size());
  }
  return py::make_tuple(data, indices, indptr);
}

py::tuple matrix(const ModuleBasis& basis, const std::string& name, std::optional<int> mu, const std::string& values,
                 const std::string& radial_phase, const std::string& convention, bool reduced, double length,
                 double threshold, int threads) {
  MatrixRequest request;
  request.name = name;
  request.mu = mu;
  request.values = choice_of<ValueKind>("values", values, {{"exact", ValueKind::exact}, {"legacy", ValueKind::legacy}});
  request.phase = choice_of<RadialPhase>(
      "radial_phase", radial_phase,
      {{name_of(RadialPhase::origin), RadialPhase::origin}, {name_of(RadialPhase::infinity), RadialPhase::infinity}});
  request.convention = choice_of<Convention>(
      "convention", convention,
      {{name_of(Convention::edmonds), Convention::edmonds}, {name_of(Convention::clebsch), Convention::clebsch}});
  request.reduced = reduced;
  request.length = length;
  request.threshold = threshold;
  request.threads = threads;
  // The watch's hook is the cancellation test the engines poll, and it answers true after a
  // signal.
  SignalWatch watch;
  ComputedOperator computed;
  try {
    // The guard lives inside the try, so the GIL is taken back before the catch runs;
    // error_already_set needs it to fetch the pending exception.
    const py::gil_scoped_release release;
    computed = compute_matrix(basis, request, watch.hook());
  } catch (const Cancelled&) {
    // The signal handler's exception (KeyboardInterrupt) is pending.
    throw py::error_already_set();
  }
  const std::size_t size = basis.orbits.size();
  constexpr auto int32_limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // Both the orbit count and the element count must stay below the 32-bit maximum, which bounds
  // every column index and indptr entry; 100 orbits with 5,000 elements give int32 arrays,
  // anything larger gives int64.
  if (size < int32_limit && computed.elements.size() < int32_limit)
    return csr_arrays<std::int32_t>(computed.elements, size);
  return csr_arrays<std::int64_t>(computed.elements, size);
}

// spme's errors as Python's: a file that cannot be opened or read is an
// OSError, anything else about a basis, a deck or an orbit a ValueError,
// each with the one line that `spme compute` prints after "spme: ".
void translate_errors(std::exception_ptr failure) {
  // Catch clauses are tried in order, so FileError and RecordError are matched before the general
  // Error. An exception of any other type leaves this function and goes on to pybind11's next
  // translator.
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const FileError& error) {
    PyErr_SetString(PyExc_OSError, error.what());
  } catch (const RecordError& error) {
    // A RecordError whose record() is 0 is reported as an OSError, any other as a ValueError.
    PyErr_SetString(error.record() == 0 ? PyExc_OSError : PyExc_ValueError, error.what());
  } catch (const Error& error) {
    PyErr_SetString(PyExc_ValueError, error.what());
  }
}

}  // namespace
}  // namespace spme::python

PYBIND11_MODULE(_spme, module) {
  using namespace spme::python;
  using spme::Orbit;
  module.doc() = "The compiled part of spme; use the package spme.";
  module.attr("version") = std::string(spme::spme_version);
  // Routes spme's own exceptions through translate_errors before pybind11's defaults.
  py::register_exception_translator(translate_errors);

  // Exposes a ModuleBasis read-only: Python can read its size, scheme name, source, set and flags,
  // but cannot change them.
  py::class_<ModuleBasis>(module, "Orbits", "The orbits of one basis, as the engines take them.")
      .def("__len__", [](const ModuleBasis& b) { return b.orbits.size(); })
      .def_property_readonly("scheme", [](const ModuleBasis& b) { return std::string(name_of(b.scheme)); })
      .def_readonly("source", &ModuleBasis::source)
      .def_readonly("set", &ModuleBasis::set)
      .def_readonly("phase_flag", &ModuleBasis::phase_flag)
      .def_readonly("spin_extent", &ModuleBasis::spin_extent)
      .def("table", &basis_table, "(n, l, j2, m2, labels)")
      .def(
          "quantum_numbers",
          [](const ModuleBasis& b) {
            std::vector<std::tuple<int, int, int, int>> rows;
            // Unlike table(), these are the raw n, l, jh and mh, with no shift.
            for (const Orbit& o : b.orbits) rows.emplace_back(o.n, o.l, o.jh, o.mh);
            return rows;
          },
          "(n, l, jh, mh) per orbit, as the decks give them");

  module.def(
      "basis_from_notation",
      [](const std::string& notation, const std::string& scheme, std::optional<std::string> projections,
         bool phase_flag, bool spin_extent) {
        // A missing projections argument passes nullopt on; a given name that projections_named
        // does not know is refused.
        std::optional<spme::Projections> wanted;
        if (projections) {
          wanted = spme::projections_named(*projections);
          if (!wanted)
            throw std::invalid_argument("projections takes \"positive\" or \"all\", not \"" + *projections + "\"");
        }
        return basis_from_notation(notation, scheme_of(scheme), wanted, phase_flag, spin_extent);
      },
      py::arg("notation"), py::arg("scheme"), py::arg("projections"), py::arg("phase_flag"), py::arg("spin_extent"));
  module.def(
      "basis_from_file",
      [](const std::string& path, const std::string& scheme, bool phase_flag, bool spin_extent) {
        return basis_from_file(path, scheme_of(scheme), phase_flag, spin_extent);
      },
      py::arg("path"), py::arg("scheme"), py::arg("phase_flag"), py::arg("spin_extent"));
  module.def("basis_from_deck", &basis_from_deck, py::arg("directory"), py::arg("pass_two"), py::arg("set"));
  module.def(
      "basis_from_table",
      [](const std::vector<std::tuple<int, int, int, int>>& rows, const std::string& scheme, std::string source,
         int set, bool phase_flag, bool spin_extent) {
        std::vector<Orbit> orbits;
        orbits.reserve(rows.size());
        // Each tuple is taken in the order n, l, jh, mh, the field order of Orbit.
        for (const auto& [n, l, jh, mh] : rows) orbits.push_back({n, l, jh, mh});
        return basis_from_table(std::move(orbits), scheme_of(scheme), std::move(source), set, phase_flag, spin_extent);
      },
      py::arg("rows"), py::arg("scheme"), py::arg("source"), py::arg("set"), py::arg("phase_flag"),
      py::arg("spin_extent"));
  module.def(
      "has_components",
      [](const std::string& name) {
        // A name that does not parse answers False instead of raising; the parser's error text is
        // dropped.
        std::string error;
        const std::optional<spme::StandardOperator> op = spme::parse_standard_operator(name, error);
        return op && spme::has_components(*op);
      },
      py::arg("operator"), "whether a standard operator has components mu in the m-scheme");
  // No argument has a default here, so the package must pass all ten.
  module.def("matrix", &matrix, py::arg("basis"), py::arg("operator"), py::arg("mu"), py::arg("values"),
             py::arg("radial_phase"), py::arg("convention"), py::arg("reduced"), py::arg("length"),
             py::arg("threshold"), py::arg("threads"), "(data, indices, indptr) of one operator's matrix in the basis");
}
