// Command `ai_clear_all_tags` (queued: runs on the blocking pool in the tags lane, in the order delivered): removing
// every tag. The store and its errors are those of `ai_classify::write_tags_db` (`ai_classify/tags_store.h`).
#pragma once

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// `ai_classify::write_tags_db` of an empty store ("{}").
error::AppResult<error::Unit> ai_clear_all_tags(platform::FileSystem& files);

}  // namespace commands
