/*
 * Forwards to the store's reader and returns the whole database by value.
 */
#include "commands/tags/ai_get_tag_files.h"

namespace commands {

ai_classify::TagsDb ai_get_tag_files(platform::FileSystem& files) { return ai_classify::read_tags_db(files); }

}  // namespace commands
