// Command `ai_get_tag_files` (sync, on the delivering thread): every tag with its paths, as the
// tags store `~/.sorvanta/tags/tags.json` holds them (`ai_classify/tags_store.h`).
#pragma once

#include "ai_classify/tags_store.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// The store as it is: tag name -> paths in the order they were added (`ai_classify::read_tags_db`).
// Never fails: a missing, unreadable or damaged store is empty.
ai_classify::TagsDb ai_get_tag_files(platform::FileSystem& files);

}  // namespace commands
