// For `list_directory`: which entries a folder listing hides as system or tool entries.
#pragma once

#include <string_view>

namespace commands {

// True when `list_directory` hides the entry `name` (never a dot name) of the listed folder
// `parent` (its normalised path as text). Folders: names compared exactly; system folder
// names (bin, usr, etc, ...) under "/" and the Unix system locations, the macOS root
// folders (System, Library, ...) directly under "/", and tool and system folders
// (node_modules, build, Library, ...) anywhere. Files: lower-cased name, any folder;
// boot and desktop files (thumbs.db, desktop.ini, "icon\r", "com.apple."...). Pure.
bool is_system_protected_entry(std::string_view name, bool is_dir, std::string_view parent);

}  // namespace commands
