// Where an archive entry may be extracted: its stored name as folders below the destination.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

struct EntryPath {
  std::vector<std::string> folders;  // the folders to create, outermost first
  std::string name;                  // the file's name; empty for a folder entry
};

// Whether the stored name is a folder entry (it ends with "/" or "\").
bool is_folder_entry(std::string_view stored);

// The path below the destination, or nothing when the name is unsafe: it holds a NUL, it is
// absolute ("/x", "\x", "C:x"), or its ".." steps climb above the destination. Both "/" and
// "\" separate names; empty and "." steps are dropped. A file entry with no name left is unsafe.
std::optional<EntryPath> safe_entry_path(std::string_view stored);

}  // namespace commands
