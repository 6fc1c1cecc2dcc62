/*
 * Lists the regular files under a folder by walking it with a visitor that filters by name and
 * type, infers each file's kind from its name and ends the walk at the cap.
 */
#include "commands/classify/list_all_files.h"

#include <fmt/format.h>

#include "services/file_kinds.h"
#include "services/scan_walk.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

// The last component as text, or the whole path when it has none ("/").
std::string entry_name(const std::filesystem::path& path) {
  std::string text = common::path_text(path);
  // Trailing slashes are cut first: "/a/b/" becomes "/a/b" and gives "b", while "/" leaves an
  // empty name and so returns the whole text.
  std::string_view view = text;
  while (view.size() > 1 && view.back() == '/') view.remove_suffix(1);
  const auto slash = view.rfind('/');
  const auto name = slash == std::string_view::npos ? view : view.substr(slash + 1);
  return name.empty() ? text : std::string(name);
}

bool is_hidden_name(std::string_view name) { return name.starts_with('.') && name != "." && name != ".."; }

}  // namespace

error::Result<std::vector<ai_classify::FileTriple>, std::string> list_all_files(const std::string& root,
                                                                                platform::FileSystem& seam,
                                                                                std::size_t cap) {
  if (!seam.status(root, true)) return error::err(fmt::format("Directory does not exist: {}", root));
  std::vector<ai_classify::FileTriple> files;
  // The visitor tests the cap only after adding a file, so a cap of 0 would otherwise still give
  // one.
  if (cap == 0) return files;
  walk_tree(
      root, {},
      [&](const WalkItem& item) {
        // An entry that cannot be read is passed over and does not end the walk.
        if (item.error) return Visit::Continue;
        const std::string name = entry_name(item.path);
        if (is_hidden_name(name)) return Visit::Skip;
        // The depth test exempts the root, so a folder the user chose is listed even if its name
        // is one that scans skip.
        if (item.is_dir() && item.depth > 0 && should_skip_dir(name)) return Visit::Skip;
        if (!item.is_regular()) return Visit::Continue;
        files.push_back({common::path_text(item.path), name, std::string(infer_kind(name))});
        return files.size() >= cap ? Visit::Quit : Visit::Continue;
      },
      seam);
  return files;
}

}  // namespace commands
