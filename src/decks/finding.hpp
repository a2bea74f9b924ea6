#pragma once
// One finding of the deck checker, printed as
//   FILE:RECORD: columns A-B: severity: message
// where the record and the columns are left out when the finding concerns
// the whole file or the whole record.

#include <string>
#include <vector>

#include "records/record_error.hpp"

namespace spme {

enum class Severity { error, warning };

struct Finding {
  std::string file;
  long record = 0;    // 0: the file as a whole
  Columns columns{};  // first 0: the record or set as a whole
  Severity severity = Severity::warning;
  std::string message;
};

// A read that would end the run, in the run's own words.
Finding error_finding(const RecordError& failure);

std::string format_finding(const Finding& finding);

// Sorts findings of one file by record, then by first column, keeping the
// order of equal places.
void sort_findings(std::vector<Finding>& findings);

// 0 when there is no finding, 1 when one is an error, 2 for warnings only.
int check_status(const std::vector<Finding>& findings);

}  // namespace spme
