// Matrix Market coordinate files, one per set and operator, with the basis
// beside them in "basis.csv".
//
// Only the lower triangle (row >= column) is computed, so every file is
// declared "real general": it holds exactly the entries listed, and a reader
// (SciPy's mmread among them) builds a lower-triangular matrix from it.
// "symmetric" would make the reader mirror every entry, which is the
// operator's matrix only for operators whose matrix in this basis is known to
// be symmetric; the upper triangle is never computed here to show it, so the
// files claim nothing beyond what they hold, and the comment says so.
#include "output/matrix_market.hpp"

#include <cctype>
#include <string>
#include <string_view>

#include "core/version.hpp"
#include "output/basis_table.hpp"
#include "output/component_name.hpp"
#include "support/atomic_directory.hpp"
#include "text/csv_line.hpp"
#include "text/number_text.hpp"

namespace spme {
namespace {

// What this output writes, and so all that Existing::replace may remove.
// "basis.csv" and the names "set<digits>_<stem>.mtx", the stem made of
// letters, digits and the characters of the operators' names and
// components ("set1_Y0.mtx", "set1_r2Y_2_mu-1.mtx", "set1_l.s.mtx").
bool written_here(const std::filesystem::path& name) {
  const std::string text = name.string();
  if (text == "basis.csv") return true;
  if (!text.starts_with("set") || !text.ends_with(".mtx")) return false;
  const std::string_view middle = std::string_view(text).substr(3, text.size() - 7);
  const std::size_t underscore = middle.find('_');
  if (underscore == 0 || underscore == std::string_view::npos || underscore + 1 == middle.size()) return false;
  const auto all_of = [](std::string_view part, auto&& test) {
    for (const char c : part)
      if (!test(static_cast<unsigned char>(c))) return false;
    return true;
  };
  const auto stem_character = [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '_' || c == '+' || c == '-' || c == '.';
  };
  return all_of(middle.substr(0, underscore), ::isdigit) && all_of(middle.substr(underscore + 1), stem_character);
}

std::string file_name(const ComputedSet& set, const ComputedOperator& op) {
  std::string name = "set";
  name.append(std::to_string(set.set)).append("_").append(component_file_stem(op)).append(".mtx");
  return name;
}

const char* values_name(ValueKind kind) { return kind == ValueKind::exact ? "exact" : "legacy"; }

std::string header(const ComputedRun& run, const ComputedSet& set, const ComputedOperator& op, std::size_t entries) {
  const std::string size = std::to_string(set.orbits.size());
  std::string text = "%%MatrixMarket matrix coordinate real general\n";
  text.append("% spme ").append(std::string(spme_version)).append(": operator ").append(op.label);
  text.append(" of set ").append(std::to_string(set.set)).append(", values ").append(values_name(run.values));
  if (run.scheme == Scheme::half) {
    text.append("\n% Lower triangle only: every entry has row >= column; the upper triangle is not stored.\n");
    text.append("% Row and column k are orbit k of set ").append(std::to_string(set.set));
    text.append(" in basis.csv (indices from 1). Oscillator length 1.\n");
  } else {
    if (op.mu) text.append(", component mu = ").append(std::to_string(*op.mu));
    text.append("\n% Scheme ").append(name_of(run.scheme)).append(": ").append(triangle_text(run.scheme));
    text.append(". Radial phase ").append(name_of(run.radial_phase));
    if (run.scheme == Scheme::j) text.append(", reduced elements (").append(name_of(run.convention)).append(")");
    text.append(".\n% Row and column k are basis state k of set ").append(std::to_string(set.set));
    text.append(" in basis.csv (indices from 1). Oscillator length ").append(shortest_text(run.length));
    text.append(" fm (docs/conventions.md).\n");
  }
  if (run.scheme == Scheme::half)
    text.append("% Radial phase (-1)^(n_row + n_column): ").append(set.radial_phase ? "on" : "off").append(". ");
  else
    text.append("% ");
  text.append("Entries of magnitude below ").append(shortest_text(op.threshold)).append(" are left out.\n");
  text.append("% Values are the shortest decimals that read back as the same doubles;");
  text.append(" NaN, Infinity and -Infinity stand for values that are not finite.\n");
  text.append(size).append(" ").append(size).append(" ").append(std::to_string(entries)).append("\n");
  return text;
}

}  // namespace

MatrixMarketWriter::MatrixMarketWriter(const ComputedRun& run, const std::filesystem::path& directory,
                                       Existing existing)
    : run_(run), directory_(directory), output_(directory, existing, written_here) {
  in_target("basis.csv",
            [&](const std::filesystem::path& path) { write_file_atomically(path, basis_csv(run), Existing::refuse); });
}

template <class Write>
void MatrixMarketWriter::in_target(const std::string& name, Write&& write) {
  // Errors name the file as it will be called, not its temporary home.
  try {
    write(output_.temporary_path() / name);
  } catch (const FileError& error) {
    throw FileError((directory_ / name).string(), error.problem());
  }
}

void MatrixMarketWriter::begin_set(const ComputedSet& set) {
  set_ = &set;
  for (const ComputedSet& s : run_.sets)
    if (s.set == set.set) set_ = &s;
}

void MatrixMarketWriter::start(std::span<const ComputedOperator> outputs, BlockSlots slots) {
  outputs_.assign(outputs.begin(), outputs.end());
  counts_.assign(outputs.size(), 0);
  texts_.assign(static_cast<std::size_t>(std::max(1, slots.slots)), std::vector<std::string>(outputs.size()));
  waiting_.clear();
  for (const ComputedOperator& op : outputs)
    waiting_.emplace_back(output_.temporary_path(), (directory_ / file_name(*set_, op)).string(), spill_budget_);
}

void MatrixMarketWriter::prepare(int slot, int, BlockElements& block) {
  std::vector<std::string>& texts = texts_[static_cast<std::size_t>(slot)];
  for (std::size_t k = 0; k < block.size(); ++k) {
    std::string& text = texts[k];
    text.clear();
    for (const Entry& e : block[k]) {
      append_csv_integer(text, e.row);
      text.push_back(' ');
      append_csv_integer(text, e.column);
      text.push_back(' ');
      append_shortest_text(text, e.value);
      text.push_back('\n');
    }
  }
}

void MatrixMarketWriter::emit(int slot, BlockElements& block) {
  std::vector<std::string>& texts = texts_[static_cast<std::size_t>(slot)];
  for (std::size_t k = 0; k < block.size(); ++k) {
    waiting_[k].write(texts[k]);
    counts_[k] += block[k].size();
  }
}

void MatrixMarketWriter::end_set() {
  const std::uint64_t total = waiting_bytes(waiting_);
  std::uint64_t copied = 0;
  for (std::size_t k = 0; k < outputs_.size(); ++k) {
    in_target(file_name(*set_, outputs_[k]), [&](const std::filesystem::path& path) {
      AtomicFile file(path, Existing::refuse);
      file.write(header(run_, *set_, outputs_[k], counts_[k]));
      copy_waiting(
          waiting_[k], [&](std::string_view bytes) { file.write(bytes); }, copied, total);
      file.commit();
    });
  }
  waiting_.clear();
}

void MatrixMarketWriter::finish() { output_.commit(); }

void write_matrix_market(const ComputedRun& run, const std::filesystem::path& directory, Existing existing) {
  MatrixMarketWriter writer(run, directory, existing);
  write_stored_run(run, writer);
}

}  // namespace spme
