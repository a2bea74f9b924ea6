#include "core/operator_name.hpp"

#include <algorithm>
#include <vector>

namespace spme {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string folded(std::string_view name) {
  std::string text(name);
  std::transform(text.begin(), text.end(), text.begin(), lower);
  return text;
}

bool same_folded(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

// The one spelling a standard name can have with the letters of `name`:
// the families differ in their letters, not only in their case, so a name
// folded to lower case has at most one standard spelling. N and H upper
// case; p^2 and l.s lower; the vectors J, L, S upper, their forms' x, y, z
// and the i of iJy lower; Y and C of a multipole upper, r^K lower.
std::string standard_spelling(std::string_view name) {
  std::string s = folded(name);
  if (s == "n" || s == "h") return std::string(1, upper(s[0]));
  if (s == "l.s" || s == "p^2") return s;
  const auto vector = [](char c) { return c == 'j' || c == 'l' || c == 's'; };
  if (s.size() == 3 && s[0] == 'i' && vector(s[1]) && s[2] == 'y') {
    s[1] = upper(s[1]);
    return s;
  }
  if (!s.empty() && vector(s[0])) {
    s[0] = upper(s[0]);
    return s;
  }
  std::size_t at = 0;
  if (s.starts_with("r^")) {
    at = 2;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  }
  if (at + 1 < s.size() && (s[at] == 'y' || s[at] == 'c') && s[at + 1] == '_') s[at] = upper(s[at]);
  return s;
}

bool is_unknown(const std::string& error) { return error.starts_with("unknown operator"); }

std::string quoted(std::string_view name) {
  std::string text = "\"";
  text.append(name).push_back('"');
  return text;
}

// Why `name` is none of the batch run's labels: the labels it probably
// meant, or all of them.
std::string unknown_label(std::string_view name) {
  std::vector<std::string> labels;
  for (const BatchOperatorInfo& op : batch_operators) labels.emplace_back(op.label);
  const std::vector<std::string> near = near_operator_names(name, labels);
  if (!near.empty()) return unknown_operator(name, near);
  return "unknown operator " + quoted(name) + "; the listings hold " + std::string(batch_operator_labels);
}

}  // namespace

std::optional<NamedOperator> operator_named(std::string_view name, OperatorNames names, std::string& error) {
  error.clear();
  const bool standard = names == OperatorNames::any;
  if (const auto batch = batch_operator_by_label(name)) return NamedOperator{.batch = batch, .standard = {}};
  std::string problem;  // a standard name's own, such as a rank above 12
  if (standard) {
    if (const auto op = parse_standard_operator(name, problem)) return NamedOperator{.batch = {}, .standard = op};
    if (!is_unknown(problem)) {
      error = problem;
      return std::nullopt;
    }
    problem.clear();
  }

  // Without regard to case: every operator whose name folds to the same.
  std::vector<NamedOperator> found;
  std::vector<std::string> spelled;
  for (const BatchOperatorInfo& op : batch_operators)
    if (same_folded(op.label, name)) {
      found.push_back({.batch = op.id, .standard = {}});
      spelled.emplace_back(op.label);
    }
  if (standard) {
    const std::string spelling = standard_spelling(name);
    std::string why;
    if (const auto op = parse_standard_operator(spelling, why)) {
      found.push_back({.batch = {}, .standard = op});
      spelled.push_back(spelling);
    } else if (!is_unknown(why)) {
      problem = why;
    }
  }
  if (found.size() == 1) return found.front();
  if (found.size() > 1) {
    std::string candidates = spelled.front();
    for (std::size_t k = 1; k < spelled.size(); ++k)
      candidates.append(k + 1 == spelled.size() ? " or " : ", ").append(spelled[k]);
    error = "operator " + quoted(name) + " is " + candidates +
            ", by case: write the one meant as it is written (the batch run's labels are upper case)";
    return std::nullopt;
  }
  if (!problem.empty()) {
    error = problem;
  } else if (standard) {
    parse_standard_operator(name, error);  // its own diagnostic of an unknown name
  } else {
    error = unknown_label(name);
  }
  return std::nullopt;
}

}  // namespace spme
