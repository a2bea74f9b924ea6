#pragma once
// The texts of the command line. Each command has its usage, printed after
// a usage error, and its help page, printed by --help and -h: the usage,
// what the command does, its operands and options, its exit statuses and
// examples. A page says what the manual page docs/spme.1 says of its
// command; a test holds the options the two name together.

#include <string_view>

namespace spme {

std::string_view check_usage();
std::string_view check_help();
std::string_view show_usage();
std::string_view show_help();
std::string_view diff_usage();
std::string_view diff_help();
std::string_view run_usage();
std::string_view run_help();
std::string_view deck_usage();
std::string_view deck_help();
std::string_view compute_usage();
std::string_view compute_help();
// compute's line in the program's synopsis, where its usage is too long.
std::string_view compute_synopsis();

// `spme --help` around its list of commands: what spme is and what the
// batch run does before it; the basis notation and the exit statuses after.
std::string_view program_description();
std::string_view program_closing();
// `spme --version`.
std::string_view version_text();

}  // namespace spme
