#pragma once
// The outputs of `spme compute` read back for diff: the elements CSV with
// its basis companion, the Matrix Market directory and the HDF5 file. Each
// gives the basis of every set, the scheme and conventions of the elements,
// and the elements as listings, one per operator and component, for
// compare_sides. (The JSON output is not read back.)

#include <string>
#include <vector>

#include "compare/listing_compare.hpp"
#include "core/orbit.hpp"
#include "core/standard_operator.hpp"

namespace spme {

// What an operand of diff is, told by its type and first bytes.
enum class OperandKind {
  run_directory,  // a directory without basis.csv: a run of both passes
  listing,        // any other file, or one that cannot be read (its reader says why)
  csv,            // a file beginning "set,operator,"
  mtx,            // a directory holding basis.csv
  hdf5,           // a file with the HDF5 signature
  json,           // a file beginning with "{"
};

OperandKind operand_kind(const std::string& path);

// Whether the kind is an output of compute that diff reads.
inline bool is_computed_output(OperandKind kind) {
  return kind == OperandKind::csv || kind == OperandKind::mtx || kind == OperandKind::hdf5;
}

// The scheme the elements are in and, for the standard operators, their
// conventions (the batch run's half-basis has none of its own).
struct OutputConventions {
  Scheme scheme = Scheme::half;
  RadialPhase radial_phase = RadialPhase::origin;
  Convention convention = Convention::edmonds;  // of the j-scheme
  double length = 1.0;                          // oscillator length, fm
};

// The basis of one set: row and column k of its matrices are orbit k.
struct SetBasis {
  int set = 0;
  std::vector<Orbit> orbits;
};

struct ComputedOutput {
  OutputConventions conventions;
  // In the order read. A set stands here twice only when a CSV of a deck
  // pair gives it two bases (tamu.dat's for Y0..SZ, tamur.dat's for R)
  // that differ; the same basis given twice stands once.
  std::vector<SetBasis> bases;
  // The elements: per set, one listing per operator and component, named
  // as the writers name them ("Y0", "r^2Y_2_mu-1"), sorted by row and
  // column. The orbits are left to the bases above.
  ComparedSide side;
};

// Reads the output at `path` of kind `kind` (csv, mtx or hdf5). Throws
// OutputError, naming the file and line at fault, when a file cannot be
// read or departs from what compute writes, or (FileError) when this build
// has no HDF5.
ComputedOutput read_computed_output(const std::string& path, OperandKind kind);

// The first way in which the bases or conventions of `a` and `b` differ,
// as a clause ("set 1 has 30 orbits in A and 40 in B"); empty when the
// elements of both stand for the same matrix positions.
std::string basis_difference(const ComputedOutput& a, const ComputedOutput& b);

}  // namespace spme
