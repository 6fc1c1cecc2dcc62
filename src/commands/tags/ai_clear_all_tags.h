// Command `ai_clear_all_tags` (sync, on the delivering thread): removing every tag, in the tags store
// `~/.sorvanta/tags/tags.json` (`ai_classify/tags_store.h`).
#pragma once

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Replaces the store with an empty one ("{}"), a damaged file being set aside first
// (`ai_classify::write_tags_db`). Error: "IO error: {}" when the store exists but cannot be
// read, or cannot be written.
error::AppResult<error::Unit> ai_clear_all_tags(platform::FileSystem& files);

}  // namespace commands
