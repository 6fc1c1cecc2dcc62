// The record that describes one file-system entry to the front end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_record.h"

struct stat;

namespace platform {
class FileSystem;
}

namespace commands {

struct FileEntry {
  std::string name;  // final path component, lossy UTF-8
  std::string path;  // full path, lossy UTF-8
  bool is_dir = false;
  std::uint64_t size = 0;      // bytes, of the entry itself
  std::uint64_t modified = 0;  // whole seconds since the UNIX epoch; 0 when unknown
  std::string kind;            // a kind id

  bool operator==(const FileEntry&) const = default;
};

// What sets the commands' entries apart; the rest is the same for all.
struct EntryRules {
  bool path_as_given = false;  // `path` is the path unchanged instead of its lossy UTF-8 text
  bool as_file = false;        // a file whatever the metadata says: `is_dir` false, a file's kind
};

// The entry of `path` (raw bytes) described by `status`: `name` = its final component as lossy
// UTF-8, empty when it has none ("/", a last ".."); `path` = lossy UTF-8 of `path`; `is_dir`
// from `status`; `size` = the size in `status`, a folder's too; `modified` = the modification
// time in whole seconds, 0 before the epoch; `kind` = `classify_kind` of `path` and `is_dir`.
FileEntry file_entry_from_status(std::string_view path, const struct stat& status, EntryRules rules = {});

// `file_entry_from_status` with the metadata of `path` read through `files`, links followed;
// nothing when it cannot be read.
std::optional<FileEntry> file_entry_at(std::string_view path, platform::FileSystem& files, EntryRules rules = {});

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
