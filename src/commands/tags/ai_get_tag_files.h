// Command `ai_get_tag_files` (queued: runs on the blocking pool in the tags lane, in the order delivered): every tag
// with its paths, as `ai_classify::read_tags_db` reads them (`ai_classify/tags_store.h`).
#pragma once

#include "ai_classify/tags_store.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// `ai_classify::read_tags_db`.
ai_classify::TagsDb ai_get_tag_files(platform::FileSystem& files);

}  // namespace commands
