// Where a root's index database lives, and the one-time takeover of its earlier name.
#pragma once

#include <filesystem>

#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr const char* kIndexDbName = ".sorvanta_vectors.db";
inline constexpr const char* kLegacyIndexDbName = ".brevane_vectors.db";

// root / ".sorvanta_vectors.db", always. When that file's status cannot be read and
// root / ".brevane_vectors.db" exists, the earlier database is renamed to the new name first,
// never over an existing file, together with its "-wal" and "-shm" companions (the write-ahead
// log may hold committed rows not yet in the main file). Rename errors are ignored.
std::filesystem::path index_db_path(const std::filesystem::path& root, platform::FileSystem& fs);

}  // namespace commands
