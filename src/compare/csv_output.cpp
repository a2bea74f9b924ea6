// The CSV output of compute: the elements file and, beside it, the basis
// companion that says what row k of each set is.
#include "compare/csv_records.hpp"
#include "compare/output_error.hpp"
#include "compare/output_readers.hpp"
#include "output/text_outputs.hpp"
#include "records/record_error.hpp"
#include "text/csv_line.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// The header as written, without its line end.
std::string_view header_fields(std::string_view header) { return header.substr(0, header.size() - 1); }

}  // namespace

// Reads the basis companion first and then the elements file. It checks that the header is one
// that compute writes and that both files agree on standard or batch-run operators. Each record
// then goes to an ElementGatherer, which checks it against the companion's bases.
ComputedOutput read_csv_output(const std::string& path) {
  const std::string text = read_whole_file(path);
  const std::string companion = basis_companion_path(path);
  // Run at once, so that `table` is initialized from the try block.
  BasisTable table = [&] {
    try {
      return read_basis_table(companion);
    } catch (const OutputError& error) {
      // A missing companion is the usual trouble: say whose it is.
      if (error.location().line == 0)
        throw OutputError(companion, 0, error.problem() + " (the basis companion of " + path + ")");
      // Errors that carry a line pass on unchanged.
      throw;
    }
  }();
  CsvRecords records(path, text);
  std::vector<std::string> fields;
  // The result is not checked: an empty file gives an empty header, which fails the comparison
  // below.
  records.next(fields);
  std::string header;
  // The fields are joined again with commas. A header field in quotes loses its quotes here.
  for (std::size_t k = 0; k < fields.size(); ++k) header.append(k > 0 ? "," : "").append(fields[k]);
  const bool standard = header == header_fields(csv_standard_element_header);
  if (!standard && header != header_fields(csv_element_header))
    throw OutputError(path, 1,
                      "not the header of compute's CSV (" + std::string(header_fields(csv_element_header)) + " or " +
                          std::string(header_fields(csv_standard_element_header)) + ")");
  if (standard != table.standard)
    throw OutputError(companion, 1,
                      standard ? "the basis of the batch run's operators, where " + path + " holds standard operators"
                               : "the basis of standard operators, where " + path + " holds the batch run's");
  ElementGatherer gatherer(path, table.bases);
  // Standard rows are set, operator, mu, row, column, value; the batch run's rows have no mu
  // column.
  const std::size_t columns = standard ? 6 : 5;
  while (records.next(fields)) {
    const long line = records.line();
    if (fields.size() != columns)
      throw OutputError(path, line,
                        std::to_string(fields.size()) + " fields where the header has " + std::to_string(columns));
    const auto integer = [&](std::size_t column, const char* what) {
      const std::optional<int> number = integer_from_text(fields[column]);
      if (!number)
        throw OutputError(path, line,
                          std::string("the ") + what + " " + quoted_field(fields[column]) + " is not an integer");
      return *number;
    };
    const int set = integer(0, "set");
    std::optional<int> mu;
    // An empty mu field means the operator is not a component, and mu stays empty.
    if (standard && !fields[2].empty()) mu = integer(2, "mu");
    const std::size_t at = standard ? 3 : 2;
    Entry entry{.row = integer(at, "row"), .column = integer(at + 1, "column"), .value = 0.0};
    const std::optional<double> value = number_from_text(fields[at + 2]);
    if (!value) throw OutputError(path, line, "the value " + quoted_field(fields[at + 2]) + " is not a number");
    entry.value = *value;
    // The value's text as written is kept beside the parsed number. Moving the field out is
    // harmless because next() clears `fields`.
    gatherer.add(set, fields[1], mu, entry, std::move(fields[at + 2]), line);
  }
  // For the batch run's plain table, the conventions keep their defaults.
  return ComputedOutput{
      .conventions = table.conventions, .bases = std::move(table.bases), .side = std::move(gatherer).finish()};
}

}  // namespace spme
