// spme show: the listings of a run read back into matrices and printed, or
// one of them drawn as a heat map.

#include <algorithm>
#include <optional>

#include "commands/command_line.hpp"
#include "commands/options.hpp"
#include "core/operator_name.hpp"
#include "core/operators.hpp"
#include "decks/basis_listings.hpp"
#include "output/views.hpp"
#include "support/atomic_file.hpp"

namespace spme {
namespace {

// Only one of these is used per call: when --svg is given, show_command returns through write_svg
// before the format is looked at, so --format is then accepted but has no effect.
enum class OutputFormat { table, csv, json };

// An empty optional means no narrowing: without set every set of each deck is kept, and without op
// every operator is kept; dir stays "." unless a directory operand is given.
struct ShowOptions {
  std::string dir = ".";
  std::optional<int> set;
  std::optional<std::string> op;
  OutputFormat format = OutputFormat::table;
  std::optional<std::string> svg;
};

// Every refusal is thrown as UsageError, never returned. The --svg rule is checked only after all
// arguments are parsed, so --svg may come before or after --set and --op.
ShowOptions parse_show_options(std::span<const std::string_view> args) {
  ShowOptions options;
  bool dir_given = false;
  const CommandOption options_table[] = {
      {"--set", true, [&](std::string_view value) { options.set = parse_int_option("--set", value, 1, 4); }},
      {"--op", true,
       [&](std::string_view value) {
         std::string error;
         // Lookup is limited to the batch operators, and the stored value is that operator's own
         // label rather than the text typed, so any spelling operator_named accepts becomes the
         // exact label that read_wanted compares against.
         const std::optional<NamedOperator> named = operator_named(value, OperatorNames::batch_only, error);
         if (!named) throw UsageError("--op: " + error);
         options.op = std::string(label_of(*named->batch));
       }},
      {"--format", true,
       [&](std::string_view value) {
         if (value == "table")
           options.format = OutputFormat::table;
         else if (value == "csv")
           options.format = OutputFormat::csv;
         else if (value == "json")
           options.format = OutputFormat::json;
         else
           throw UsageError("--format takes table, csv or json");
       }},
      {"--svg", true,
       [&](std::string_view value) {
         if (value.empty()) throw UsageError("--svg needs a file name");
         options.svg = std::string(value);
       }},
  };
  parse_options(args, options_table, [&](std::string_view dir) {
    if (dir_given) throw UsageError("more than one directory");
    options.dir = std::string(dir);
    dir_given = true;
  });
  if (options.svg && (!options.set || !options.op)) throw UsageError("--svg needs --set and --op");
  return options;
}

// The passes whose operators the options ask for, read back and narrowed
// to the wanted set and operator.
std::vector<BasisListings> read_wanted(const ShowOptions& options) {
  std::vector<BasisListings> passes;
  for (const DeckKind kind : {DeckKind::pass_one, DeckKind::pass_two}) {
    // A pass is skipped when --op names an operator of the other pass: R lives only in pass two,
    // and every other label lives in pass one. For --op Y0 at pass_two the test is false != true,
    // so that deck and its listings are never read; without --op both passes are read.
    if (options.op && (*options.op == "R") != (kind == DeckKind::pass_two)) continue;
    BasisListings pass = read_basis_listings(options.dir, kind);
    // The set filter can leave pass.sets empty, which write_svg reports. Operators are then
    // filtered only within the sets that remain.
    std::erase_if(pass.sets, [&](const BasisSet& set) { return options.set && set.set != *options.set; });
    for (BasisSet& set : pass.sets)
      std::erase_if(set.operators, [&](const ReadListing& op) { return options.op && op.label != *options.op; });
    passes.push_back(std::move(pass));
  }
  return passes;
}

int write_svg(const ShowOptions& options, const std::vector<BasisListings>& passes, std::ostream& err) {
  // passes holds exactly one element here: parse_show_options refuses --svg without --op, and with
  // --op read_wanted keeps only the pass that holds that label.
  const BasisListings& pass = passes.front();
  const std::string where = pass.deck_file + " set " + std::to_string(*options.set);
  if (pass.sets.empty()) {
    err << "spme: show: " << where << " has no orbit\n";
    return 1;
  }
  const BasisSet& set = pass.sets.front();
  if (set.operators.empty()) {
    err << "spme: show: " << where << " lists no " << *options.op << ": the deck's spin-extent flag is 1\n";
    return 1;
  }
  // The title carries the file, the set and the operator, so with --set 2 --op Y0 it ends in " set
  // 2: Y0".
  const std::string svg = svg_heat_map(set, set.operators.front(), where + ": " + *options.op);
  // Written beside the file and renamed when whole, as every output: a
  // write that fails leaves the earlier heat map as it was.
  write_file_atomically(*options.svg, svg, Existing::replace);
  return 0;
}

}  // namespace

// A usage error or a failed read is thrown out of here, not turned into a status; only write_svg's
// checks yield 1.
int show_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const ShowOptions options = parse_show_options(args);
  const std::vector<BasisListings> passes = read_wanted(options);
  if (options.svg) return write_svg(options, passes, err);
  switch (options.format) {
    case OutputFormat::table:
      print_table(out, passes);
      break;
    case OutputFormat::csv:
      print_csv(out, passes);
      break;
    case OutputFormat::json:
      print_json(out, passes);
      break;
  }
  return 0;
}

}  // namespace spme
