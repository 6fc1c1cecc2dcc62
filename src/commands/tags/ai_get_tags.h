// Command `ai_get_tags` (queued: runs on the blocking pool in the tags lane, in the order delivered): every tag with
// its colour, as `ai_classify::get_tags` answers
// (`ai_classify/tags_store.h`).
#pragma once

#include <map>
#include <string>

#include "platform/file_ops_fwd.h"

namespace commands {

// `ai_classify::get_tags`.
std::map<std::string, std::string> ai_get_tags(platform::FileSystem& files);

}  // namespace commands
