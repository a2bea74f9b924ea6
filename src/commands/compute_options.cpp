#include "commands/compute_options.hpp"

#include "commands/options.hpp"
#include "output/hdf5_file.hpp"

namespace spme {

BatchOperatorSet parse_operator_list(std::string_view list) {
  BatchOperatorSet choice;
  std::size_t at = 0;
  while (at < list.size()) {
    if (list[at] == ',' || list[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(list.find_first_of(", ", at), list.size());
    const std::string_view label = list.substr(at, end - at);
    const std::optional<BatchOperator> op = batch_operator_by_label(label);
    if (!op) {
      std::string problem = "--ops: unknown operator \"";
      throw UsageError(problem.append(label).append("\"; the operators are ").append(batch_operator_labels));
    }
    if (choice.test(index_of(*op))) {
      std::string problem = "--ops: ";
      throw UsageError(problem.append(label).append(" named twice"));
    }
    choice.set(index_of(*op));
    at = end;
  }
  if (choice.none()) throw UsageError("--ops needs at least one operator");
  return choice;
}

bool names_sy_or_sz(const ComputeOptions& options) {
  return options.operators_given &&
         (options.operators.test(index_of(BatchOperator::sy)) || options.operators.test(index_of(BatchOperator::sz)));
}

ComputeOptions parse_compute_options(std::span<const std::string_view> args) {
  ComputeOptions o;
  bool phase_given = false;
  const CommandOption options_table[] = {
      {"--file", true,
       [&](std::string_view v) {
         if (v.empty()) throw UsageError("--file needs a file name");
         o.bases.push_back({true, std::string(v)});
       }},
      {"--deck", true,
       [&](std::string_view v) {
         if (o.deck) throw UsageError("--deck given twice");
         o.deck = v.empty() ? std::string(".") : std::string(v);
       }},
      {"--projections", true,
       [&](std::string_view v) {
         const std::optional<Projections> named = projections_named(v);
         if (!named) throw UsageError("--projections takes positive or all");
         o.projections = *named;
       }},
      {"--phase", false, [&](std::string_view) { o.radial_phase = phase_given = true; }},
      {"--spin-extent", false, [&](std::string_view) { o.sx_only = phase_given = true; }},
      {"--ops", true,
       [&](std::string_view v) {
         o.operators = parse_operator_list(v);
         o.operators_given = true;
       }},
      {"--threshold", true,
       [&](std::string_view v) {
         const double x = parse_double_option("--threshold", v);
         if (x < 0) throw UsageError("--threshold takes a magnitude of 0 or more");
         o.threshold = x;
       }},
      {"--force", false, [&](std::string_view) { o.force = true; }},
      {"--threads", true, [&](std::string_view v) { o.threads = parse_int_option("--threads", v, 1, 1024); }},
      {"--output", true,
       [&](std::string_view v) {
         if (v.empty()) throw UsageError("--output needs a path");
         o.output = std::string(v);
       }},
      {"-o", true,
       [&](std::string_view v) {
         if (v.empty()) throw UsageError("-o needs a path");
         o.output = std::string(v);
       }},
      {"--format", true,
       [&](std::string_view v) {
         if (v == "csv")
           o.format = ComputeFormat::csv;
         else if (v == "json")
           o.format = ComputeFormat::json;
         else if (v == "mtx")
           o.format = ComputeFormat::mtx;
         else if (v == "hdf5")
           o.format = ComputeFormat::hdf5;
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
  parse_options(args, options_table, [&](std::string_view operand) {
    if (operand == "-" || operand.empty()) throw UsageError("a basis operand cannot be empty or -");
    o.bases.push_back({false, std::string(operand)});
  });
  if (o.deck && !o.bases.empty()) throw UsageError("--deck takes the sets from the decks: no basis besides it");
  if (o.deck && phase_given) throw UsageError("--phase and --spin-extent come from the decks' headers with --deck");
  if (!o.deck && o.bases.empty()) throw UsageError("no basis: give shells, --file FILE or --deck DIR");
  if (o.sx_only && names_sy_or_sz(o))
    throw UsageError("--spin-extent leaves out SY and SZ, and --ops names them: drop one of the two");
  // Said before any work rather than after all of it.
  if (o.format == ComputeFormat::hdf5 && !hdf5_available())
    throw UsageError(
        "--format hdf5: this build of spme has no HDF5 output (build it with the HDF5 library, Debian's "
        "libhdf5-dev)");
  if ((o.format == ComputeFormat::mtx || o.format == ComputeFormat::hdf5) && o.output == "-")
    throw UsageError("--format mtx and hdf5 need --output PATH");
  return o;
}

}  // namespace spme
