// Command `calculate_hash` (async, on the blocking pool): the digest of one file for the hash dialog.
#pragma once

#include <string>

#include "common/json_record.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

struct HashResult {
  std::string path;       // as received
  std::string algorithm;  // as requested, lower-cased
  std::string hex;        // 64 lower-case hexadecimal digits
};

// Body of `calculate_hash`: SHA-256 when the lower-cased
// `algorithm` is exactly "sha256"; BLAKE3 for any other name. "IO error: {}" when the file
// cannot be read (a folder: the system's is-a-directory text; FIFOs, devices and sockets:
// "not a regular file").
error::AppResult<HashResult> calculate_hash(const std::string& path, const std::string& algorithm,
                                            platform::FileSystem& files);

}  // namespace commands

template <>
struct common::JsonRecord<commands::HashResult> {
  using R = commands::HashResult;
  static constexpr std::string_view name = "struct HashResult";
  static constexpr auto fields = std::tuple{required("path", &R::path), required("algorithm", &R::algorithm),
                                            required("hex", &R::hex)};
};
