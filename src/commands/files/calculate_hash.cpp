/*
 * Checks the path, hashes the file with one of two digests and returns the hex text with the path
 * and the lower-cased name.
 */
#include "commands/files/calculate_hash.h"

#include "platform/file_ops.h"
#include "services/hashing.h"
#include "services/path_check.h"
#include "common/text.h"

namespace commands {

error::AppResult<HashResult> calculate_hash(const std::string& path, const std::string& algorithm,
                                            platform::FileSystem& files) {
  if (auto refusal = refuse_path(path, files)) return error::err(*refusal);
  std::string name = common::to_lower(algorithm);
  // No name is rejected: "md5" gets a BLAKE3 digest and is still reported as "md5".
  auto hex = name == "sha256" ? sha256_of(path, files) : blake3_of(path, files);
  if (!hex) return error::err(std::move(hex).error());
  return HashResult{path, std::move(name), std::move(hex).value()};
}

}  // namespace commands
