// The key under which `get_file_icon` keeps an icon: one per extension and size, one per
// size for all ordinary folders, one per volume root and size.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_ops_fwd.h"

namespace commands {

// "volroot:{path}@{size}" for the root of a mounted file system (the path as received),
// "dir@{size}" for any other folder, "{extension}.{size}" (lower case) for anything else with
// an extension, else "file@{size}". Reads the path's status and the mount table through `files`.
std::string icon_cache_key(const std::string& path, std::uint32_t size, platform::FileSystem& files);

// The part after the final dot of the path's last component, as lossy UTF-8 in lower case;
// empty when there is none.
std::string lower_extension(const std::string& path);

}  // namespace commands
