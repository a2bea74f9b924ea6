/*
 * Turns the arguments of `spme compute` into a ComputeOptions and refuses every combination that
 * cannot run. parse_compute_options fills the options through a table of handlers, one per option,
 * and collects the basis operands. Once all arguments are read, it checks them as a whole: deck
 * against bases, then output format, scheme, spin extent, HDF5 build, deflate and output path.
 * parse_operator_list splits --ops into batch labels or standard operators, and resolve_scheme
 * settles the scheme from that split. Flags such as projections_given are kept beside the options
 * because a default value cannot show whether its option was given.
 */
#include "commands/compute_options.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "commands/options.hpp"
#include "commands/output_format.hpp"
#include "core/operator_name.hpp"
#include "output/hdf5_file.hpp"
#include "support/parallel_for.hpp"

namespace spme {

OperatorList parse_operator_list(std::string_view list) {
  OperatorList named;
  std::size_t at = 0;
  // Runs of commas and blanks are skipped, so "Y0,,JX" and " Y0 JX" name the same operators as
  // "Y0,JX".
  while (at < list.size()) {
    if (list[at] == ',' || list[at] == ' ') {
      ++at;
      continue;
    }
    // find_first_of gives npos for the last name, and min clamps it to the size, so end - at is
    // always the name's length: "R" at 5 of "Y0,JX,R" gives end 7 and length 1.
    const std::size_t end = std::min(list.find_first_of(", ", at), list.size());
    const std::string_view name = list.substr(at, end - at);
    const auto twice = [&] { throw UsageError(std::string("--ops: ").append(name).append(" named twice")); };
    std::string error;
    // OperatorNames::any takes batch labels and standard names alike; on an unknown name
    // operator_named leaves its reason in error.
    const std::optional<NamedOperator> op = operator_named(name, OperatorNames::any, error);
    if (!op) throw UsageError("--ops: " + error);
    // A batch operator is a bit of the set, found by its index; any other is kept as a standard
    // one in the order named, with a linear search to refuse repeats.
    if (op->batch) {
      if (named.batch.test(index_of(*op->batch))) twice();
      named.batch.set(index_of(*op->batch));
    } else {
      if (std::find(named.standard.begin(), named.standard.end(), *op->standard) != named.standard.end()) twice();
      named.standard.push_back(*op->standard);
    }
    at = end;
  }
  // Reached by a list of separators only, such as ", ".
  if (named.batch.none() && named.standard.empty()) throw UsageError("--ops needs at least one operator");
  if (named.batch.any() && !named.standard.empty())
    throw UsageError("--ops: the batch run's operators (" + std::string(batch_operator_labels) +
                     ") live in its half-basis and the standard ones in the m- or j-scheme: compute them in two runs");
  return named;
}

namespace {

// The scheme of the run, from --scheme and the operators named, and the
// combinations that do not go together, each refused with the right form.
void resolve_scheme(ComputeOptions& o, std::optional<Scheme> scheme, bool projections_given, bool convention_given,
                    const char* standard_only, bool phase_given) {
  // No standard operators means the batch run: o.scheme keeps its half default, and every option
  // that belongs to the standard operators is refused.
  if (o.standard.empty()) {
    if (scheme && *scheme != Scheme::half)
      throw UsageError("--scheme m and j compute the standard operators: name them with --ops (e.g. --ops r^2Y_2,J)");
    // With --deck this combination passes here.
    if (o.projections == Projections::all && !o.deck)
      throw UsageError(
          "--projections all: the batch run's operators are made for m > 0 only; name standard operators "
          "(e.g. --ops r^2Y_2) for every projection");
    if (standard_only)
      throw UsageError(std::string(standard_only) + " applies to the standard operators (--ops r^2Y_2, ...)");
    if (convention_given) throw UsageError("--convention applies to the j-scheme of the standard operators");
    return;
  }
  // Standard operators run in the m-scheme unless --scheme names another.
  o.scheme = scheme.value_or(Scheme::m);
  if (o.values == ValueKind::legacy)
    throw UsageError("--values legacy is the batch run's arithmetic; the standard operators are exact only");
  // Only an explicit --scheme half reaches this.
  if (o.scheme == Scheme::half)
    throw UsageError("the standard operators have no half-basis: --scheme m or j (the batch run's are " +
                     std::string(batch_operator_labels) + ")");
  if (o.deck)
    throw UsageError(
        "--deck computes the batch run's operators; the standard ones take a basis in the notation or --file");
  if (phase_given)
    throw UsageError(
        "--phase and --spin-extent belong to the batch run's operators; the standard ones take --radial-phase");
  if (convention_given && o.scheme != Scheme::j)
    throw UsageError("--convention applies to the j-scheme's reduced elements (--scheme j)");
  // Each operator needs a tensor rank for reduced elements; the suggested replacement is L or S
  // when the name holds that letter, J otherwise.
  if (o.scheme == Scheme::j) {
    for (const StandardOperator& op : o.standard)
      if (!tensor_rank(op))
        throw UsageError(name_of(op) + " is no spherical tensor and has no reduced elements: --scheme m, or --ops " +
                         std::string(1, name_of(op).find('L') != std::string::npos   ? 'L'
                                        : name_of(op).find('S') != std::string::npos ? 'S'
                                                                                     : 'J'));
    if (projections_given)
      throw UsageError("--projections applies to the m-scheme: the j-scheme has one orbital per n l j");
  }
  // Every m from j down to -j in the m-scheme, unless the notation's
  // projections are asked for.
  if (!projections_given) o.projections = default_projections(o.scheme);
}

}  // namespace

// operators_given is needed because operators defaults to all_batch_operators, which would answer
// for SY and SZ even without --ops.
bool names_sy_or_sz(const ComputeOptions& options) {
  return options.operators_given &&
         (options.operators.test(index_of(BatchOperator::sy)) || options.operators.test(index_of(BatchOperator::sz)));
}

// Handlers only record values and flags; the checks across options come after parse_options, so
// the order of options on the command line does not change the result.
ComputeOptions parse_compute_options(std::span<const std::string_view> args) {
  ComputeOptions o;
  bool phase_given = false;
  bool projections_given = false;
  bool convention_given = false;
  std::optional<Scheme> scheme;
  // Holds whichever of --radial-phase or --length came last, only to name it in resolve_scheme's
  // message.
  const char* standard_only = nullptr;  // an option of the standard operators that was given
  // Left empty without --format so that resolve_output_format can settle it together with the
  // output path.
  std::optional<ComputeFormat> format;  // --format, when given
  const CommandOption options_table[] = {
      {"--file", true,
       [&](std::string_view v) {
         if (v.empty()) throw UsageError("--file needs a file name");
         // Files and notation operands share one vector in command-line order, each one set.
         o.bases.push_back({true, std::string(v)});
       }},
      {"--deck", true,
       [&](std::string_view v) {
         if (o.deck) throw UsageError("--deck given twice");
         // An empty value means the current directory.
         o.deck = v.empty() ? std::string(".") : std::string(v);
       }},
      {"--projections", true,
       [&](std::string_view v) {
         const std::optional<Projections> named = projections_named(v);
         if (!named) throw UsageError("--projections takes positive or all");
         o.projections = *named;
         projections_given = true;
       }},
      {"--phase", false, [&](std::string_view) { o.radial_phase = phase_given = true; }},
      {"--spin-extent", false, [&](std::string_view) { o.sx_only = phase_given = true; }},
      {"--ops", true,
       [&](std::string_view v) {
         OperatorList named = parse_operator_list(v);
         // Only batch labels replace the set; standard names leave operators at its default and
         // move into standard instead.
         if (named.standard.empty()) o.operators = named.batch;
         o.standard = std::move(named.standard);
         o.operators_given = true;
       }},
      {"--scheme", true,
       [&](std::string_view v) {
         // A later --scheme replaces an earlier one.
         scheme = scheme_named(v);
         if (!scheme) throw UsageError("--scheme takes half, m or j");
       }},
      {"--radial-phase", true,
       [&](std::string_view v) {
         const std::optional<RadialPhase> named = radial_phase_named(v);
         if (!named) throw UsageError("--radial-phase takes origin or infinity");
         o.radial_phase_kind = *named;
         standard_only = "--radial-phase";
       }},
      {"--convention", true,
       [&](std::string_view v) {
         const std::optional<Convention> named = convention_named(v);
         if (!named) throw UsageError("--convention takes edmonds or clebsch");
         o.convention = *named;
         convention_given = true;
       }},
      {"--length", true,
       [&](std::string_view v) {
         const double b = parse_double_option("--length", v);
         // !(b > 0) also refuses NaN, which every comparison reports false.
         if (!(b > 0) || !std::isfinite(b)) throw UsageError("--length takes an oscillator length in fm above 0");
         o.length = b;
         standard_only = "--length";
       }},
      {"--threshold", true,
       [&](std::string_view v) {
         const double x = parse_double_option("--threshold", v);
         if (x < 0) throw UsageError("--threshold takes a magnitude of 0 or more");
         o.threshold = x;
       }},
      {"--force", false, [&](std::string_view) { o.force = true; }},
      {"--threads", true, [&](std::string_view v) { o.threads = parse_int_option("--threads", v, 1, max_threads); }},
      {"--deflate", true, [&](std::string_view v) { o.deflate = parse_int_option("--deflate", v, 1, 9); }},
      {"--output", true,
       [&](std::string_view v) {
         if (v.empty()) throw UsageError("--output needs a path");
         o.output = std::string(v);
       }},
      {"-o", true,
       [&](std::string_view v) {
         if (v.empty()) throw UsageError("-o needs a path");
         // -o and --output set the same field; the last one given wins.
         o.output = std::string(v);
       }},
      {"--format", true,
       [&](std::string_view v) {
         if (v == "csv")
           format = ComputeFormat::csv;
         else if (v == "json")
           format = ComputeFormat::json;
         else if (v == "mtx")
           format = ComputeFormat::mtx;
         else if (v == "hdf5")
           format = ComputeFormat::hdf5;
         else
           throw UsageError("--format takes csv, json, mtx or hdf5");
       }},
      {"--values", true,
       [&](std::string_view v) {
         if (v == "exact")
           o.values = ValueKind::exact;
         else if (v == "legacy")
           o.values = ValueKind::legacy;
         else
           throw UsageError("--values takes exact or legacy");
       }},
  };
  // Every operand that is not an option is a basis in the notation; an empty one or "-" is
  // refused.
  parse_options(args, options_table, [&](std::string_view operand) {
    if (operand == "-" || operand.empty()) throw UsageError("a basis operand cannot be empty or -");
    o.bases.push_back({false, std::string(operand)});
  });
  // A deck supplies its own sets, so it excludes bases; without a deck at least one basis is
  // needed.
  if (o.deck && !o.bases.empty()) throw UsageError("--deck takes the sets from the decks: no basis besides it");
  if (o.deck && phase_given) throw UsageError("--phase and --spin-extent come from the decks' headers with --deck");
  if (!o.deck && o.bases.empty()) throw UsageError("no basis: give shells, --file FILE or --deck DIR");
  o.format = resolve_output_format(format, o.output);
  // The mtx output is a directory, so its path loses any trailing slashes.
  if (o.format == ComputeFormat::mtx) o.output = without_trailing_slashes(std::move(o.output));
  // Runs after the deck and operators are known, since it reads o.deck, o.values and o.standard.
  resolve_scheme(o, scheme, projections_given, convention_given, standard_only, phase_given);
  if (o.sx_only && names_sy_or_sz(o))
    throw UsageError("--spin-extent leaves out SY and SZ, and --ops names them: drop one of the two");
  // Said before any work rather than after all of it.
  if (o.format == ComputeFormat::hdf5 && !hdf5_available())
    throw UsageError(
        "--format hdf5: this build of spme has no HDF5 output (build it with the HDF5 library, Debian's "
        "libhdf5-dev)");
  // The default deflate of 0 passes for every format.
  if (o.deflate > 0 && o.format != ComputeFormat::hdf5)
    throw UsageError("--deflate compresses HDF5 datasets: it needs --format hdf5");
  // The default output "-" means standard output, which these two formats cannot be written to.
  if ((o.format == ComputeFormat::mtx || o.format == ComputeFormat::hdf5) && o.output == "-")
    throw UsageError("--format mtx and hdf5 need --output PATH");
  return o;
}

}  // namespace spme
