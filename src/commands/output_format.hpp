#pragma once
// The format of compute's output, from --format and the name of --output:
// a name that says what it holds (out.json) is written as it says, and a
// name that says otherwise than --format is refused before any work.

#include <optional>
#include <string>
#include <string_view>

#include "commands/compute_options.hpp"

namespace spme {

// The format a name implies: .csv, .json, .h5 or .hdf5 (in any case), or a
// name ending in '/' for the directory of Matrix Market files; nothing for
// any other name and for "-", standard output.
std::optional<ComputeFormat> format_implied_by(std::string_view output);

// The format of the run: `given` (from --format) when there is one, else the
// one `output` implies, else CSV. Throws UsageError when `output` implies a
// format other than `given`.
ComputeFormat resolve_output_format(std::optional<ComputeFormat> given, std::string_view output);

// `output` without the slashes that end it ("out/" is the directory
// "out"), which the files beside it are named after; "/" stays "/".
std::string without_trailing_slashes(std::string output);

// "csv", "json", "mtx" or "hdf5", as --format names it.
std::string_view format_name(ComputeFormat format);

}  // namespace spme
