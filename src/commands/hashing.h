// File digests: `calculate_hash` for the hash dialog and `blake3_of` for the duplicate finder.
// Files are read in pieces of 1 MiB, never held whole in memory.
#pragma once

#include <filesystem>
#include <string>

#include "common/json_record.h"
#include "error/app_error.h"

namespace commands {

struct HashResult {
  std::string path;       // as received
  std::string algorithm;  // as requested, lower-cased
  std::string hex;        // 64 lower-case hexadecimal digits
};

// SHA-256 when the lower-cased `algorithm` is exactly "sha256"; BLAKE3 for any other name.
// Async command, runs on its worker thread. "IO error: {}" when the file cannot be read (a
// folder: the system's is-a-directory text; FIFOs, devices and sockets: "not a regular file").
error::AppResult<HashResult> calculate_hash(const std::string& path, const std::string& algorithm);

// The BLAKE3 digest (unkeyed, 32 bytes) of the file's contents as lower-case hexadecimal.
// Errors as `calculate_hash`. Safe to call from many threads at once.
error::AppResult<std::string> blake3_of(const std::filesystem::path& path);

// The SHA-256 digest of the file's contents as lower-case hexadecimal. Errors as `calculate_hash`.
error::AppResult<std::string> sha256_of(const std::filesystem::path& path);

}  // namespace commands

template <>
struct common::JsonRecord<commands::HashResult> {
  using R = commands::HashResult;
  static constexpr std::string_view name = "struct HashResult";
  static constexpr auto fields = std::tuple{required("path", &R::path),
                                            required("algorithm", &R::algorithm),
                                            required("hex", &R::hex)};
};
