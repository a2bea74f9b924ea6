/*
 * Joins a directory and a file name into one path string.
 */
#include "support/paths.hpp"

#include <filesystem>

namespace spme {

std::string path_in(const std::string& dir, const std::string& name) {
  // Both "" and "." give the bare name, not "./name".
  if (dir.empty() || dir == ".") return name;
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace spme
