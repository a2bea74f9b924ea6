/*
 * Turns run errors into findings, renders each finding as one line of text, orders one file's
 * findings by place and folds a list of them into an exit status.
 */
#include "decks/finding.hpp"

#include <algorithm>

namespace spme {

Finding error_finding(const RecordError& failure) {
  return {failure.file(), failure.record(), failure.columns(), Severity::error, failure.problem()};
}

std::string format_finding(const Finding& finding) {
  std::string text = finding.file;
  // A record of 0 stands for the whole file, so no ":RECORD" part is written: file a.dat with
  // record 3 starts "a.dat:3: ", with record 0 just "a.dat: ".
  if (finding.record > 0) {
    text += ':';
    text += std::to_string(finding.record);
  }
  text += ": ";
  // A first column of 0 leaves out the columns part.
  if (finding.columns.first > 0) {
    text += "columns ";
    text += std::to_string(finding.columns.first);
    text += '-';
    text += std::to_string(finding.columns.last);
    text += ": ";
  }
  text += finding.severity == Severity::error ? "error: " : "warning: ";
  return text + finding.message;
}

void sort_findings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    // A record of 0 sorts before every numbered record.
    if (a.record != b.record) return a.record < b.record;
    return a.columns.first < b.columns.first;
  });
}

int check_status(const std::vector<Finding>& findings) {
  if (findings.empty()) return 0;
  const bool any_error =
      std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::error; });
  // Errors outrank warnings: one error among any number of warnings gives 1.
  return any_error ? 1 : 2;
}

}  // namespace spme
