/*
 * Moves the files of a confirmed plan one by one and gathers the lines that report it. For each
 * item, carry_out first deals with protection, then has prepare_target check and create the target
 * folder, and only then renames. Failures come back as text, not as errors, so one item's trouble
 * becomes its line and the loop goes on.
 */
#include "commands/classify/ai_execute_classify.h"

#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "commands/classify/plan_target.h"
#include "services/make_folders.h"
#include "services/path_check.h"
#include "services/path_names.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace ai_classify {
namespace {

namespace fs = std::filesystem;

// Same path, compared component by component without empty and "." components.
bool same_path(const fs::path& a, const fs::path& b) {
  // Two paths that each contain the other are equal; one direction alone would also accept a
  // parent folder. No disk is read, so links are not resolved.
  return commands::is_same_or_inside(a.lexically_normal(), b.lexically_normal()) &&
         commands::is_same_or_inside(b.lexically_normal(), a.lexically_normal());
}

std::string leads_out(const ClassifyItem& item) {
  return fmt::format("Target folder {} leads out of the folder of the file", item.target_folder);
}

// The target folder, present and leading (links resolved) into the file's own folder; else why
// not. Checked before anything is made, and again once the folder exists.
std::optional<std::string> prepare_target(const ClassifyItem& item, platform::FileSystem& files) {
  if (auto refused = commands::refuse_path(item.file_path, files)) return refused->to_string();
  if (auto refused = commands::refuse_path(item.target_folder, files)) return refused->to_string();
  if (auto refused = refuse_target_folder(item.file_path, item.target_folder)) return refused;

  const fs::path target(item.target_folder);
  const auto folder = commands::parent_folder(commands::item_path(item.file_path));
  // A bare file name has no parent folder, so the current folder stands in for it.
  const auto real_folder = files.canonical(folder.value_or(fs::path(".")));
  if (!real_folder) return real_folder.error().message();
  // Works for a folder that does not exist yet. With the file /d/a.txt and the target /d/link/new,
  // where link points to /e, this gives /e/new, which is outside /d, so the item is refused before
  // anything is created.
  const auto planned = files.weakly_canonical(target);
  if (!planned) return planned.error().message();
  if (!commands::is_same_or_inside(planned.value(), real_folder.value())) return leads_out(item);

  if (!files.status(target, true)) {
    if (const std::error_code made = commands::make_folders(target, files)) return made.message();
  }
  // A full canonical path needs an existing folder, so this check can only follow the creation; it
  // covers links that appeared since the first one.
  const auto real_target = files.canonical(target);
  if (!real_target) return real_target.error().message();
  if (!commands::is_same_or_inside(real_target.value(), real_folder.value())) return leads_out(item);
  return std::nullopt;
}

// The item's line, or nothing when its file already lies in its target folder.
std::optional<std::string> carry_out(const ClassifyItem& item, platform::FileSystem& files) {
  // Tested first, so a protected item creates no folder and gives a skipped line even when its
  // target would be refused.
  if (item.is_protected) return fmt::format("{}{}", kSkippedPrefix, item.file_name);
  const auto failed = [&](std::string_view why) {
    return fmt::format("{}{} → {}", kFailedPrefix, item.file_path, why);
  };
  if (auto refused = prepare_target(item, files)) return failed(*refused);

  const fs::path source(item.file_path);
  const auto name = commands::final_name(source);
  if (!name) return failed("invalid path");
  const fs::path destination = fs::path(item.target_folder) / *name;
  // Must come before the rename, which would otherwise meet the file itself as the existing entry.
  if (same_path(destination, source)) return std::nullopt;

  if (const std::error_code moved = files.rename_no_replace(source, destination)) return failed(moved.message());
  return fmt::format("{} → {}", item.file_path, common::path_text(destination));
}

}  // namespace

error::AppResult<std::vector<std::string>> ai_execute_classify(const ClassifyPlan& plan, platform::FileSystem& files) {
  std::vector<std::string> lines;
  for (const auto& [category, items] : plan.categories) {
    for (const auto& item : items) {
      // Items act on each other through the disk: when two lead to the same destination, the first
      // takes it and the second gives a failed line.
      if (auto line = carry_out(item, files)) lines.push_back(std::move(*line));
    }
  }
  return lines;
}

}  // namespace ai_classify
