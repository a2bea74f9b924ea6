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

// "A", "A or B", "A, B or C".
std::string alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text.append(k + 1 == names.size() ? " or " : ", ");
    text.append(names[k]);
  }
  return text;
}

// Why `name` is no operator: the known names one or two edits away
// (case aside), the nearest first; the nearest known when none is that near.
std::string unknown(std::string_view name, OperatorNames names) {
  std::vector<std::string> known;
  for (const BatchOperatorInfo& op : batch_operators) known.emplace_back(op.label);
  if (names == OperatorNames::any) known = known_operator_names();
  const std::string key = folded(name);
  std::size_t best = 3;
  for (const std::string& k : known) best = std::min(best, operator_name_distance(key, folded(k)));
  std::vector<std::string> near;
  for (const std::string& k : known)
    if (best <= 2 && operator_name_distance(key, folded(k)) == best && near.size() < 3) near.push_back(k);
  std::string text = "unknown operator " + quoted(name);
  if (!near.empty()) return text + "; did you mean " + alternatives(near) + "?";
  if (names == OperatorNames::batch_only) return text + "; the listings hold " + std::string(batch_operator_labels);
  text.append("; nearest known:");
  for (const std::string& k : nearest_operator_names(name)) text.append(" ").append(k);
  return text;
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
    error = "operator " + quoted(name) + " is " + alternatives(spelled) +
            ", by case: write the one meant as it is written (the batch run's labels are upper case)";
    return std::nullopt;
  }
  error = problem.empty() ? unknown(name, names) : problem;
  return std::nullopt;
}

}  // namespace spme
