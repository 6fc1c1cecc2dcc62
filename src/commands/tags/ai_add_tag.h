// Command `ai_add_tag` (queued: runs on the blocking pool in the tags lane, in the order delivered): adding a path to a
// tag. The store, its answer and its errors are those of `ai_classify::add_tag` (`ai_classify/tags_store.h`).
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// `ai_classify::add_tag`.
error::AppResult<error::Unit> ai_add_tag(const std::string& path, const std::string& tag, platform::FileSystem& files);

}  // namespace commands
