// Command `ai_add_tag` (sync, on the delivering thread): adding a path to a tag, in the tags store
// `~/.sorvanta/tags/tags.json` (`ai_classify/tags_store.h`).
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Adds `path` (unchanged) to the tag named `tag` trimmed, once, under the store's lock
// (`ai_classify::add_tag`). Errors: "Tag name cannot be empty" for a blank name, before the
// file is touched; "IO error: {}" when the store exists but cannot be read, or cannot be written.
error::AppResult<error::Unit> ai_add_tag(const std::string& path, const std::string& tag, platform::FileSystem& files);

}  // namespace commands
