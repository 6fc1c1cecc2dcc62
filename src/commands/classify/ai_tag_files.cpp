/*
 * Adds the plan's files to the tag store inside one update_tags_db call, collecting a line for
 * each new path; the lines are returned only if the update succeeds.
 */
#include "commands/classify/ai_tag_files.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai_classify/tags_store.h"

namespace ai_classify {

error::AppResult<std::vector<std::string>> ai_tag_files(const ClassifyPlan& plan, platform::FileSystem& files) {
  std::vector<std::string> lines;
  auto written = update_tags_db(
      [&](TagsDb& db) {
        // Starts afresh on each call of the callback, so a repeated one could not double the
        // lines.
        lines.clear();
        for (const auto& [tag, items] : plan.categories) {
          for (const auto& item : items) {
            if (item.is_protected) continue;
            auto& paths = db[tag];
            if (std::find(paths.begin(), paths.end(), item.file_path) != paths.end()) continue;
            paths.push_back(item.file_path);
            lines.push_back(fmt::format("{} → [{}]", item.file_name, tag));
          }
        }
      },
      files);
  if (!written) return error::err(std::move(written).error());
  return lines;
}

}  // namespace ai_classify
