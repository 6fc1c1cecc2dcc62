// The record that describes one file-system entry to the front end.
#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"
#include "common/json_read.h"

namespace commands {

struct FileEntry {
  std::string name;           // final path component, lossy UTF-8
  std::string path;           // full path, lossy UTF-8
  bool is_dir = false;
  std::uint64_t size = 0;     // bytes, of the entry itself
  std::uint64_t modified = 0; // whole seconds since the UNIX epoch; 0 when unknown
  std::string kind;           // a kind id

  bool operator==(const FileEntry&) const = default;
};

void to_json(common::Json& j, const FileEntry& e);

}  // namespace commands

// All six keys are required with their JSON types; other keys are ignored.
template <>
struct common::JsonRead<commands::FileEntry> {
  static common::ReadResult<commands::FileEntry> read(const common::Json& v);
};
