#pragma once
// Computed elements as text other programs read: CSV in the layout of
// `spme show --format csv` (with the basis in a companion CSV), and JSON in
// the layout of `spme show --format json`, both at full precision. The CSV
// basis companion is basis_csv (output/basis_table.hpp).

#include <functional>
#include <string>
#include <string_view>

#include "elements/computed.hpp"

namespace spme {

// Receives the bytes of an output in order, a large piece at a time.
using ByteSink = std::function<void(std::string_view bytes)>;

// "set,operator,row,column,value", then one line per element: the sets in
// order, per set the operators in order, per operator its elements. The
// lines are rendered on `threads` threads (0: every core); the bytes do not
// depend on it.
void write_elements_csv(const ComputedRun& run, const ByteSink& sink, int threads = 0);

// One JSON document: {"values": "legacy", "passes": [{"deck": ..., "sets":
// [...]}]} where every set has its number, source, flags, its orbits (n, l,
// jh, mh, label, projection) and its operators with their threshold and
// [row, column, value] triples.
void write_elements_json(const ComputedRun& run, const ByteSink& sink);

// The companion file of the CSV basis: "x.csv" gives "x.basis.csv", any
// other name gets ".basis.csv" appended.
std::string basis_companion_path(const std::string& output);

}  // namespace spme
