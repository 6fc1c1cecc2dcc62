// Small ZIP archives written with libzip for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
  std::string name;
  std::string content;
  bool encrypted = false;  // AES-256 with a password the reader does not know
  bool stored = false;     // uncompressed, so its bytes can be found in the file
};

// Writes the entries, deflated, in the given order; a name ending in "/" is a folder.
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

}  // namespace testsupport
