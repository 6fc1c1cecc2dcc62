// File digests: SHA-256 and BLAKE3 for the hash dialog, BLAKE3 for the duplicate finder.
// Files are read in pieces of 1 MiB, never held whole in memory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"
#include "platform/regular_file.h"

namespace commands {

// The BLAKE3 digest (unkeyed, 32 bytes) of the file's contents, opened through `files`, as
// lower-case hexadecimal. "IO error: {}" when the file cannot be read (a folder: the system's is-a-directory text;
// FIFOs, devices and sockets: "not a regular file"). Safe to call from many threads at once.
error::AppResult<std::string> blake3_of(const std::filesystem::path& path, platform::FileSystem& files);

// The same for a file already open, read from its start (for callers that open files their own
// way). Errors as `blake3_of`.
error::AppResult<std::string> blake3_of_open(platform::RegularFile file);

// The SHA-256 digest of the file's contents as lower-case hexadecimal. Errors as `blake3_of`.
error::AppResult<std::string> sha256_of(const std::filesystem::path& path, platform::FileSystem& files);

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits. Never fails.
std::string sha256_hex(std::string_view bytes);

}  // namespace commands
