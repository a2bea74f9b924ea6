#include "commands/output_format.hpp"

#include <algorithm>
#include <cctype>

#include "commands/options.hpp"

namespace spme {
namespace {

bool ends_with_folded(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size()) return false;  // ".csv" alone names no file
  const std::string_view tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  });
}

}  // namespace

std::string_view format_name(ComputeFormat format) {
  switch (format) {
    case ComputeFormat::csv:
      return "csv";
    case ComputeFormat::json:
      return "json";
    case ComputeFormat::mtx:
      return "mtx";
    case ComputeFormat::hdf5:
      return "hdf5";
  }
  return "csv";
}

std::optional<ComputeFormat> format_implied_by(std::string_view output) {
  if (output == "-") return std::nullopt;
  // A trailing slash names a directory, which only Matrix Market output
  // is. An existing directory without one implies nothing: inferring mtx
  // there would offer --force to replace a folder the user meant to write
  // into.
  if (output.ends_with('/')) return ComputeFormat::mtx;
  if (ends_with_folded(output, ".csv")) return ComputeFormat::csv;
  if (ends_with_folded(output, ".json")) return ComputeFormat::json;
  if (ends_with_folded(output, ".h5") || ends_with_folded(output, ".hdf5")) return ComputeFormat::hdf5;
  return std::nullopt;
}

ComputeFormat resolve_output_format(std::optional<ComputeFormat> given, std::string_view output) {
  const std::optional<ComputeFormat> implied = format_implied_by(output);
  if (given && implied && *given != *implied)
    throw UsageError("--output " + std::string(output) + " names " + std::string(format_name(*implied)) +
                     " output and --format says " + std::string(format_name(*given)) +
                     ": rename the output or drop --format");
  return given.value_or(implied.value_or(ComputeFormat::csv));
}

std::string without_trailing_slashes(std::string output) {
  while (output.size() > 1 && output.ends_with('/')) output.pop_back();
  return output;
}

}  // namespace spme
