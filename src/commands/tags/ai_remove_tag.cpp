/*
 * Forwards to the store's own removal, so its result, success or error, reaches the caller
 * unchanged.
 */
#include "commands/tags/ai_remove_tag.h"

#include "ai_classify/tags_store.h"

namespace commands {

error::AppResult<error::Unit> ai_remove_tag(const std::string& path, const std::string& tag,
                                            platform::FileSystem& files) {
  return ai_classify::remove_tag(path, tag, files);
}

}  // namespace commands
