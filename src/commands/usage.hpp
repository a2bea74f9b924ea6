#pragma once

#include <string_view>

namespace spme {

// The whole of `spme --help`.
std::string_view usage_text();
// Its synopsis: the usage lines of the program and every command, shown
// after an argument list that no command claims.
std::string_view synopsis_text();
// The one-line usage of a subcommand, for `spme check --help` and after a
// usage error.
std::string_view check_usage();
std::string_view show_usage();
// `spme compute`: its usage line, and its own --help.
std::string_view compute_usage();
std::string_view compute_help();
std::string_view diff_usage();
std::string_view run_usage();
std::string_view deck_usage();
// `spme deck --help`: the usage line, the options and the basis notation.
std::string_view deck_help();
// `spme --version`.
std::string_view version_text();

}  // namespace spme
