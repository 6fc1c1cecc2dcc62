// What the index records of a file on disk: its modification time and size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace vector_index {

struct FileStamp {
  std::uint64_t modified_at = 0;  // whole seconds since the UNIX epoch; 0 before it
  std::uint64_t size = 0;
};

// The file's stamp (links followed), read through `files`; none when its status cannot be read.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path, platform::FileSystem& files);

// The current time in whole seconds since the UNIX epoch; an error when the clock is before it.
error::AppResult<std::int64_t> unix_now();

// The part of the file name after its last dot, as written; "" when the name has no dot or
// starts with its only dot.
std::string file_type_of(const std::filesystem::path& path);

}  // namespace vector_index
