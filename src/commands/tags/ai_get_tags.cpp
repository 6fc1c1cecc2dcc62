/*
 * Hands on the store's map from tag to colour unchanged.
 */
#include "commands/tags/ai_get_tags.h"

#include "ai_classify/tags_store.h"

namespace commands {

std::map<std::string, std::string> ai_get_tags(platform::FileSystem& files) { return ai_classify::get_tags(files); }

}  // namespace commands
