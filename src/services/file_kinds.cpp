/*
 * Sorts names into kinds and picks the folders a scan passes over, by text alone. `classify_kind`
 * and `infer_kind` each cut a lower-cased piece from the name and look it up in their own table,
 * so one name can have two answers: `main.rs` is "text" for the first and "code" for the second.
 * The views they return point at string literals and stay valid after the call.
 */
#include "services/file_kinds.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "services/path_names.h"
#include "common/text.h"

namespace commands {
namespace {

struct KindRow {
  std::string_view kind;
  std::initializer_list<std::string_view> names;
};

using KindMap = std::unordered_map<std::string_view, std::string_view>;

// Turns the rows around, so that each name leads to its kind. `emplace` keeps the first entry, so
// a name listed in two rows would belong to the earlier one. The map stores views, which is sound
// because the rows hold literals.
KindMap make_map(std::initializer_list<KindRow> rows) {
  KindMap map;
  for (const auto& row : rows) {
    for (const auto name : row.names) map.emplace(name, row.kind);
  }
  return map;
}

// Extension → kind for `classify_kind`.
const KindMap& extension_kinds() {
  // Built once, on the first call; C++ makes that initialisation safe between threads. Keys must
  // be lower case, as the lookup is exact and the extension is lowered beforehand.
  static const KindMap map = make_map({
      {"image", {"png", "jpg", "gif", "bmp", "svg", "ico", "jpeg", "webp", "tiff", "heic", "heif", "avif"}},
      {"video", {"mp4", "mov", "avi", "mkv", "wmv", "flv", "m4v", "3gp", "webm"}},
      {"audio", {"mp3", "wav", "aac", "ogg", "m4a", "wma", "flac", "opus", "aiff"}},
      {"pdf", {"pdf"}},
      {"ofd", {"ofd"}},
      {"xps", {"xps"}},
      {"word", {"doc", "odt", "rtf", "wps", "docx"}},
      {"spreadsheet", {"et", "xls", "ods", "csv", "xlsx"}},
      {"presentation", {"ppt", "odp", "dps", "pptx"}},
      {"archive", {"7z", "gz", "xz", "zip", "rar", "tar", "bz2", "dmg", "iso", "tgz", "zst"}},
      {"app", {"so", "app", "exe", "msi", "deb", "rpm", "apk", "ipa", "dll", "dylib"}},
      {"log", {"log"}},
      {"database", {"db", "mdb", "dbf", "accdb", "sqlite", "sqlite3"}},
      {"text", {"c",   "h",   "md",   "rs",   "ts",   "js",   "py",   "go",   "sh",   "kt",   "rb",
                "txt", "xml", "yml",  "tsx",  "jsx",  "cpp",  "bat",  "ps1",  "css",  "sql",  "php",
                "ini", "env", "json", "yaml", "toml", "java", "html", "scss", "conf", "swift"}},
  });
  return map;
}

// Name piece → kind for `infer_kind`; a separate vocabulary, not merged with the one above.
const KindMap& piece_kinds() {
  static const KindMap map = make_map({
      {"image", {"jpg", "png", "gif", "bmp", "svg", "ico", "jpeg", "webp", "heic", "tiff"}},
      {"video", {"mp4", "mov", "avi", "mkv", "wmv", "flv", "webm"}},
      {"audio", {"mp3", "wav", "aac", "ogg", "m4a", "wma", "flac"}},
      {"pdf", {"pdf"}},
      {"ofd", {"ofd"}},
      {"xps", {"xps"}},
      {"word", {"doc", "odt", "rtf", "wps", "docx"}},
      {"spreadsheet", {"et", "xls", "ods", "csv", "xlsx"}},
      {"presentation", {"ppt", "odp", "dps", "pptx"}},
      {"archive", {"7z", "gz", "xz", "zip", "rar", "tar", "bz2", "dmg", "iso"}},
      {"text", {"md", "txt", "log"}},
      {"code",
       {"rs", "ts", "js", "py", "go", "sh", "rb", "kt", "tsx", "jsx", "cpp", "bat", "php", "java", "swift", "c", "h"}},
      {"config", {"css", "sql", "xml", "yml", "ini", "html", "scss", "less", "json", "yaml", "toml", "conf"}},
  });
  return map;
}

// Compared exactly as written: `build` is skipped, `Build` is entered. The array size has to
// change with the list.
constexpr std::array<std::string_view, 29> kSkippedDirNames = {
    "Library",      "node_modules",  "target",
    "build",        "dist",          "DerivedData",
    "__pycache__",  "venv",          "Application Support",
    "Caches",       "$RECYCLE.BIN",  "System Volume Information",
    "Windows",      "Program Files", "Program Files (x86)",
    "ProgramData",  "PerfLogs",      "Win32",
    "Win64",        "Drivers",       "DriverStore",
    "Applications", "System",        "private",
    "opt",          "cores",         "Volumes",
    "Proc",         "proc",
};

// Matched against a lower-cased name, so an entry with a capital letter would never match.
constexpr std::array<std::string_view, 10> kBundleSuffixes = {
    ".app", ".xpc", ".framework", ".bundle", ".kext", ".appex", ".plugin", ".qlgenerator", ".docset", ".wdgt",
};

std::string_view lookup(const KindMap& map, std::string_view key) {
  const auto it = map.find(key);
  return it == map.end() ? std::string_view("other") : it->second;
}

}  // namespace

std::string_view classify_kind(std::string_view path, bool is_dir) {
  if (is_dir) return "folder";
  const std::string_view name = final_component(path);
  const auto dot = name.rfind('.');
  // A dot at position 0 marks a hidden name, not an extension. A name ending in a dot passes this
  // test with an empty extension, which is in no row and so gives "other".
  if (dot == std::string_view::npos || dot == 0) return "other";
  const std::string_view raw = name.substr(dot + 1);
  // Only the last piece counts: `a.tar.gz` gives `gz`, an "archive". Bytes that are not valid
  // UTF-8 are replaced before the text is lowered.
  const std::string extension = common::is_valid_utf8(raw) ? common::to_lower(raw)
                                                           : common::to_lower(common::lossy_utf8(raw));
  return lookup(extension_kinds(), extension);
}

std::string_view infer_kind(std::string_view file_name) {
  const std::string lower = common::to_lower(file_name);
  const auto dot = lower.rfind('.');
  // Unlike `classify_kind`, a leading dot does count here: `.json` gives `json`, a "config".
  // `piece` is a view into `lower`, which must outlive it.
  const std::string_view piece = dot == std::string::npos ? std::string_view(lower)
                                                          : std::string_view(lower).substr(dot + 1);
  // The longest keys of `piece_kinds`, such as `swift`, have five bytes, so the limit loses none
  // of them; a longer key added there would never be found.
  if (piece.empty() || piece.size() > 5) return "other";
  return lookup(piece_kinds(), piece);
}

bool should_skip_dir(std::string_view name) {
  if (!name.empty() && name.front() == '.') return true;
  if (std::find(kSkippedDirNames.begin(), kSkippedDirNames.end(), name) != kSkippedDirNames.end()) return true;
  const std::string lower = common::to_lower(name);
  return std::any_of(kBundleSuffixes.begin(), kBundleSuffixes.end(),
                     [&](std::string_view suffix) { return lower.ends_with(suffix); });
}

}  // namespace commands
