// The vocabulary of file kinds and the name tests that listings and scans share. All are
// pure functions of their arguments: they never touch the file system. Safe from any thread.
#pragma once

#include <string_view>

namespace commands {

// Kind id of a path: "folder" when `is_dir`, else by the lower-cased extension of the final
// component ("image", "video", "audio", "pdf", "ofd", "xps", "word", "spreadsheet",
// "presentation", "archive", "app", "log", "database", "text"), "other" when it has none or
// an unknown one. A leading "." does not start an extension (".env" has none).
std::string_view classify_kind(std::string_view path, bool is_dir);

// Kind id of a bare file name by the piece after its last "." (the whole name when it has
// none), lower-cased: "image", "video", "audio", "pdf", "ofd", "xps", "word", "spreadsheet",
// "presentation", "archive", "text", "code", "config" or "other". Pieces longer than five
// bytes are "other".
std::string_view infer_kind(std::string_view file_name);

// True for folder names that recursive scans do not enter: dot folders, the fixed tool and
// system names (case-sensitive), and bundles such as "Photos.app" (suffix, any case).
bool should_skip_dir(std::string_view name);

}  // namespace commands
