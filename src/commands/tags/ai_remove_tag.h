// Command `ai_remove_tag` (sync, on the delivering thread): removing a path from a tag, in the tags store
// `~/.sorvanta/tags/tags.json` (`ai_classify/tags_store.h`).
#pragma once

#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Removes every occurrence of `path` from the tag named exactly `tag`, and the tag once empty,
// under the store's lock (`ai_classify::remove_tag`). Error: "IO error: {}" when the store
// exists but cannot be read, or cannot be written.
error::AppResult<error::Unit> ai_remove_tag(const std::string& path, const std::string& tag,
                                            platform::FileSystem& files);

}  // namespace commands
