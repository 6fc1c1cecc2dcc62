// Command `ai_tag_files`: carries out a confirmed plan by tagging. Runs as one task on the
// blocking pool.
#pragma once

#include <string>
#include <vector>

#include "ai_classify/records.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

// Adds the `file_path` of every unprotected item of `plan.categories` to the tag named by its
// category's key (not the item's `tag`), once; `unclassified` and `protected` are ignored.
// Answers "{file_name} → [{tag}]" per path newly added, in the order made. The store is
// changed in one step under its lock and written even when nothing was added; when that write
// fails, its "IO error: {}" and no lines.
error::AppResult<std::vector<std::string>> ai_tag_files(const ClassifyPlan& plan, platform::FileSystem& files);

}  // namespace ai_classify
