#pragma once
// The command-line surface around the batch run: --help, --version and the
// subcommands check, show, deck, diff and run. Only the empty argument list leaves
// the choice to the batch run; any other list that no command claims is a
// usage error and touches no file.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace spme {

// The exit status of the command named by `args` (the arguments after the
// program name), or nothing when `args` is empty and so asks for the batch
// run.
std::optional<int> run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The subcommands, given the arguments after their name.
int check_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int show_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int compute_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int diff_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int run_dirs_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int deck_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace spme
