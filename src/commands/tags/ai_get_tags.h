// Command `ai_get_tags` (sync, on the delivering thread): every tag with its colour, in the tags store
// `~/.sorvanta/tags/tags.json` (`ai_classify/tags_store.h`).
#pragma once

#include <map>
#include <string>

#include "platform/file_ops_fwd.h"

namespace commands {

// Each stored tag with the palette colour of its position in the store's order
// (`ai_classify::get_tags`). Never fails: a missing, unreadable or damaged store has no tags.
std::map<std::string, std::string> ai_get_tags(platform::FileSystem& files);

}  // namespace commands
