// The record that describes one file-system entry to the front end.
#pragma once

#include <cstdint>
#include <string>

#include "common/json_record.h"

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

}  // namespace commands

// All six keys are required with their JSON types; other keys are ignored.
template <>
struct common::JsonRecord<commands::FileEntry> {
  using R = commands::FileEntry;
  static constexpr std::string_view name = "struct FileEntry";
  static constexpr auto fields = std::tuple{required("name", &R::name),         required("path", &R::path),
                                            required("is_dir", &R::is_dir),     required("size", &R::size),
                                            required("modified", &R::modified), required("kind", &R::kind)};
};
