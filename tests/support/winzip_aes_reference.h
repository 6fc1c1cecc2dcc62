// A one-shot reference for WinZip AES-256 entries, written apart from the program's code: the
// stored bytes (salt, check bytes, data encrypted in counter mode, authentication code) of
// `plain` for a given salt, and the stored regions of every entry of an archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `salt` (16 bytes), the check bytes, `plain` encrypted, the code.
std::string winzip_aes256_stored(const std::string& passphrase, const std::string& salt, const std::string& plain);

// Where each entry's stored bytes sit in `archive` (no comment, no ZIP64), in central
// directory order.
struct StoredRegion {
  std::string name;
  std::size_t offset = 0;
  std::size_t size = 0;
};
std::vector<StoredRegion> stored_regions(const std::string& archive);

}  // namespace testsupport
