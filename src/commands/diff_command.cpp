// spme diff: two runs, two listing files of one pass, or two outputs of
// compute, compared element by element.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "compare/computed_output.hpp"
#include "compare/listing_compare.hpp"
#include "compare/listing_file.hpp"
#include "decks/basis_listings.hpp"
#include "support/atomic_file.hpp"

namespace spme {
namespace {

constexpr int status_same = 0;
constexpr int status_differs = 1;
// What could not be compared; the command table gives a usage error and an
// unreadable listing or deck the same status.
constexpr int status_trouble = 2;

struct DiffOptions {
  std::vector<std::string> paths;
  Tolerance tolerance;
};

DiffOptions parse_diff_options(std::span<const std::string_view> args) {
  DiffOptions options;
  const auto tolerance = [&](Tolerance::Kind kind, double amount) {
    if (options.tolerance.kind != Tolerance::Kind::none) throw UsageError("give --rel or --digits, not both");
    options.tolerance = {kind, amount};
  };
  const std::array<CommandOption, 2> options_table = {
      CommandOption{"--rel", true,
                    [&](std::string_view value) {
                      const double bound = parse_double_option("--rel", value);
                      if (bound < 0.0) throw UsageError("--rel takes a number of at least 0");
                      tolerance(Tolerance::Kind::relative, bound);
                    }},
      CommandOption{"--digits", true,
                    [&](std::string_view value) {
                      tolerance(Tolerance::Kind::digits, parse_int_option("--digits", value, 0, 999999));
                    }},
  };
  parse_options(args, options_table, [&](std::string_view path) {
    if (path.empty()) throw UsageError("an empty file or directory name");
    options.paths.emplace_back(path);
  });
  if (options.paths.size() != 2) throw UsageError("needs two directories or two listing files");
  return options;
}

ComparedSide side_of(const BasisListings& basis) {
  ComparedSide side;
  for (const BasisSet& set : basis.sets) {
    ComparedSet compared{
        .set = set.set, .orbit_count = static_cast<int>(set.orbits.size()), .orbits = set.orbits, .listings = {}};
    // Operators without an element stand in the list as empty listings.
    for (const ReadListing& listing : set.operators)
      if (!listing.entries.empty()) compared.listings.push_back(listing);
    side.push_back(std::move(compared));
  }
  return side;
}

ComparedSide side_of(const LooseListingFile& loose) {
  ComparedSide side;
  for (const SetListings& set : loose.file) {
    ComparedSet compared{.set = set.set, .orbit_count = std::nullopt, .orbits = std::nullopt, .listings = set.listings};
    if (loose.kind == DeckKind::pass_one) {
      compared.orbit_count = set.orbit_count;
    } else if (set.listings.empty()) {
      continue;  // no R listing: nothing is known of the set
    }
    side.push_back(std::move(compared));
  }
  return side;
}

void print_comparison(const Comparison& comparison, const std::string& name, bool tolerance_given, std::ostream& out) {
  for (const std::string& line : comparison.lines) out << line << '\n';
  for (const OperatorSummary& s : comparison.summaries) {
    out << name << ' ' << s.label << ": " << s.compared << " compared, " << s.equal << " equal, " << s.other_bytes
        << " same value in other bytes, " << s.last_digit << " within the last digit, " << s.more << " more, "
        << s.only_a << " only in A, " << s.only_b << " only in B";
    if (tolerance_given) out << ", " << s.tolerated << " tolerated";
    out << '\n';
  }
}

// Both passes of two directories, each read with its deck. Everything is
// read before anything is printed, so trouble with any file prints no
// comparison.
bool compare_directories(const DiffOptions& options, std::ostream& out) {
  std::vector<std::array<BasisListings, 2>> passes;
  for (const DeckKind kind : {DeckKind::pass_one, DeckKind::pass_two})
    passes.push_back({read_basis_listings(options.paths[0], kind), read_basis_listings(options.paths[1], kind)});
  bool differs = false;
  for (const auto& [a, b] : passes) {
    const std::string name = listing_file_name(a.kind);
    const Comparison comparison =
        compare_sides(side_of(a), side_of(b), name, deck_file_name(a.kind), options.tolerance);
    print_comparison(comparison, name, options.tolerance.kind != Tolerance::Kind::none, out);
    differs = differs || comparison.differs;
  }
  return differs;
}

// Two listing files of one pass, read without decks.
std::optional<bool> compare_files(const DiffOptions& options, std::ostream& out, std::ostream& err) {
  const LooseListingFile a = read_listing_file(options.paths[0]);
  const LooseListingFile b = read_listing_file(options.paths[1]);
  if (a.kind != b.kind) {
    const auto pass = [](DeckKind kind) { return kind == DeckKind::pass_one ? "pass one" : "pass two"; };
    err << "spme: diff: " << options.paths[0] << " is a listing of " << pass(a.kind) << ", " << options.paths[1]
        << " one of " << pass(b.kind) << '\n';
    return std::nullopt;
  }
  const std::string name = std::filesystem::path(options.paths[0]).filename().string();
  const Comparison comparison = compare_sides(side_of(a), side_of(b), name, name, options.tolerance);
  print_comparison(comparison, name, options.tolerance.kind != Tolerance::Kind::none, out);
  return comparison.differs;
}

const char* kind_name(OperandKind kind) {
  switch (kind) {
    case OperandKind::run_directory:
      return "a run directory";
    case OperandKind::listing:
      return "a listing file";
    case OperandKind::json:
      return "a JSON output of compute";
    default:
      return "an output of compute";
  }
}

// Two outputs of compute (CSV, Matrix Market directory, HDF5, in any
// pair): elements are matched by set, operator, component, row and column
// once both are known to share their bases, and compared as they were
// written, at full precision.
std::optional<bool> compare_outputs(const DiffOptions& options, const std::array<OperandKind, 2>& kinds,
                                    std::ostream& out, std::ostream& err) {
  const ComputedOutput a = read_computed_output(options.paths[0], kinds[0]);
  const ComputedOutput b = read_computed_output(options.paths[1], kinds[1]);
  if (const std::string difference = basis_difference(a, b); !difference.empty()) {
    err << "spme: diff: " << options.paths[0] << " and " << options.paths[1]
        << " hold the elements of other bases: " << difference << '\n';
    return std::nullopt;
  }
  const std::string name = std::filesystem::path(options.paths[0]).filename().string();
  const Comparison comparison = compare_sides(a.side, b.side, name, name, options.tolerance, full_precision);
  print_comparison(comparison, name, options.tolerance.kind != Tolerance::Kind::none, out);
  return comparison.differs;
}

}  // namespace

int diff_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const DiffOptions options = parse_diff_options(args);
  // An operand is read more than once (for its kind, then for its
  // records): a pipe or a device gives its bytes to the first read only.
  for (const std::string& path : options.paths) {
    if (names_stream(path)) {
      err << "spme: diff: " << path << ": a pipe or a device, which diff reads more than once: compare files\n";
      return status_trouble;
    }
  }
  std::array<OperandKind, 2> kinds = {operand_kind(options.paths[0]), operand_kind(options.paths[1])};
  for (std::size_t k = 0; k < 2; ++k) {
    if (kinds[k] != OperandKind::json) continue;
    err << "spme: diff: " << options.paths[k]
        << ": a JSON output of compute, which diff does not read: compare the csv, mtx or hdf5 outputs\n";
    return status_trouble;
  }
  // What cannot be opened is read as the other operand's kind, whose
  // reader says why.
  const bool computed_a = is_computed_output(kinds[0]);
  const bool computed_b = is_computed_output(kinds[1]);
  for (std::size_t k = 0; k < 2; ++k) {
    std::error_code ignored;
    if (!std::filesystem::exists(options.paths[k], ignored) && is_computed_output(kinds[1 - k]))
      kinds[k] = kinds[1 - k];
  }
  if (is_computed_output(kinds[0]) != is_computed_output(kinds[1])) {
    err << "spme: diff: " << options.paths[0] << " is " << kind_name(kinds[0]) << ", " << options.paths[1] << " "
        << kind_name(kinds[1]) << ": diff compares two outputs of compute, two runs or two listing files\n";
    return status_trouble;
  }
  if (computed_a || computed_b) {
    const std::optional<bool> differs = compare_outputs(options, kinds, out, err);
    if (!differs) return status_trouble;
    return *differs ? status_differs : status_same;
  }
  const bool directories = kinds[0] == OperandKind::run_directory || kinds[1] == OperandKind::run_directory;
  if (directories) return compare_directories(options, out) ? status_differs : status_same;
  const std::optional<bool> differs = compare_files(options, out, err);
  if (!differs) return status_trouble;
  return *differs ? status_differs : status_same;
}

}  // namespace spme
