// Command `ai_tag_file_entries`: the files of one tag for the file view's tag filter. Runs as
// one task on the blocking pool; never fails.
#pragma once

#include <string>
#include <vector>

#include "services/file_entry.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// One `FileEntry` per path of the tag named exactly `tag` whose metadata (links followed) can
// be read, sorted by lower-cased name (stable: equal names keep the tag's order). A path that
// is really gone (ENOENT, ENOTDIR) is dropped from the tag, and a tag left empty is removed;
// a path that cannot be read for another reason (a permission, an unplugged volume) is left
// out of the answer but stays in the tag, as does a path the system cannot take as written
// (a NUL byte). A failure to write the store is ignored.
std::vector<FileEntry> ai_tag_file_entries(const std::string& tag, platform::FileSystem& files);

}  // namespace commands
