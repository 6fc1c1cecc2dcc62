#include "commands/files/calculate_hash.h"

#include "commands/shared/hashing.h"
#include "common/text.h"

namespace commands {

void to_json(common::Json& j, const HashResult& r) {
  j = common::Json::object();
  j["path"] = r.path;
  j["algorithm"] = r.algorithm;
  j["hex"] = r.hex;
}

error::AppResult<HashResult> calculate_hash(const std::string& path, const std::string& algorithm) {
  std::string name = common::to_lower(algorithm);
  auto hex = name == "sha256" ? sha256_of(path) : blake3_of(path);
  if (!hex) return error::err(std::move(hex).error());
  return HashResult{path, std::move(name), std::move(hex).value()};
}

}  // namespace commands
