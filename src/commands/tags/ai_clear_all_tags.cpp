/*
 * Replaces the whole tags store with an empty one in a single write.
 */
#include "commands/tags/ai_clear_all_tags.h"

#include "ai_classify/tags_store.h"

namespace commands {

error::AppResult<error::Unit> ai_clear_all_tags(platform::FileSystem& files) {
  return ai_classify::write_tags_db({}, files);
}

}  // namespace commands
