// Files by device and inode, for the walks that leave out the archive they write.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace commands {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
};

inline FileId file_id(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Whether `st` is one of `ids`.
inline bool is_one_of(const struct stat& st, const std::vector<FileId>& ids) {
  return std::any_of(ids.begin(), ids.end(),
                     [&](const FileId& id) { return st.st_dev == id.dev && st.st_ino == id.ino; });
}

}  // namespace commands
