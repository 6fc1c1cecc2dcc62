/*
 * Decides from the text of two paths, without asking the disk, whether a file may go into a target
 * folder. Both are split into components; those of the file's folder must begin the target, and
 * whatever follows them must be plain names. An empty optional means the target is accepted, a
 * string is the reason for refusal.
 */
#include "commands/classify/plan_target.h"

#include <filesystem>
#include <vector>

#include <fmt/format.h>

namespace ai_classify {
namespace {

namespace fs = std::filesystem;

// The path's components without empty and "." ones; the root "/" stays as the first.
std::vector<std::string> plain_components(std::string_view path) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(path)) {
    if (part.empty() || part == ".") continue;
    parts.push_back(part.string());
  }
  return parts;
}

}  // namespace

std::optional<std::string> refuse_target_folder(std::string_view file_path, std::string_view target_folder) {
  std::vector<std::string> folder = plain_components(file_path);
  if (!folder.empty()) folder.pop_back();
  const std::vector<std::string> target = plain_components(target_folder);

  // Whole components are compared: for /a/b/f.txt the target /a/bc fails, while /a/b/c and /a/b
  // itself pass. The size test must come first, since std::equal reads folder.size() elements of
  // target.
  const bool below = !folder.empty() && target.size() >= folder.size() &&
                     std::equal(folder.begin(), folder.end(), target.begin());
  if (!below) {
    return fmt::format("Target folder {} does not lie inside the folder of the file", target_folder);
  }
  for (auto part = target.begin() + static_cast<std::ptrdiff_t>(folder.size()); part != target.end(); ++part) {
    if (*part == ".." || part->find('\\') != std::string::npos) {
      return fmt::format("Category folder name {} is not allowed", *part);
    }
  }
  return std::nullopt;
}

}  // namespace ai_classify
