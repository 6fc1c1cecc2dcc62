#include "commands/files/list_directory.h"

#include <algorithm>
#include <cerrno>

#include "services/path_names.h"
#include "commands/files/system_entries.h"
#include "services/volumes.h"
#include "common/text.h"
#include "platform/dir_reader.h"
#include "platform/file_status.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

struct Listed {
  FileEntry entry;
  std::string key;  // lower-cased name; left empty for ASCII names, compared on the fly
};

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char ascii_lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// The byte order of the lower-cased names, without lower-casing ASCII names into copies.
bool name_before(const Listed& a, const Listed& b) {
  const std::string_view ka = a.key.empty() ? std::string_view(a.entry.name) : std::string_view(a.key);
  const std::string_view kb = b.key.empty() ? std::string_view(b.entry.name) : std::string_view(b.key);
  return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(),
                                      [](char x, char y) { return ascii_lower(x) < ascii_lower(y); });
}

// Folders first, then by lower-cased name; stable.
std::vector<FileEntry> in_listing_order(std::vector<Listed> listed) {
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    if (a.entry.is_dir != b.entry.is_dir) return a.entry.is_dir;
    return name_before(a, b);
  });
  std::vector<FileEntry> out;
  out.reserve(listed.size());
  for (auto& l : listed) out.push_back(std::move(l.entry));
  return out;
}

}  // namespace

error::AppResult<std::vector<FileEntry>> list_directory(const std::string& path, platform::FileSystem& files) {
  const std::string folder = normalize_volume_path(path).native();
  if (!files.status(folder, true)) return error::err(error::AppError::NotFound(path));
  const std::string parent_text = common::lossy_utf8(folder);

  auto reader = files.read_dir(folder);
  if (!reader) return error::err(error::AppError::from_error_code(reader.error()));

  std::vector<Listed> listed;
  for (;;) {
    auto next = reader->next();
    if (!next) {
      const auto& failure = next.error();
      // Removed between reading the folder and reading its metadata: no longer there.
      if (failure.entry && failure.code == std::errc::no_such_file_or_directory) continue;
      return error::err(error::AppError::from_error_code(failure.code));
    }
    if (!next.value()) break;
    const platform::DirEntry& d = **next;
    std::string name = common::lossy_utf8(d.name);
    if (name.starts_with('.')) continue;
    const bool is_dir = S_ISDIR(d.status.st_mode);
    if (is_system_protected_entry(name, is_dir, parent_text)) continue;
    std::string key = is_ascii(name) ? std::string() : common::to_lower(name);
    listed.push_back({file_entry_from_status(join_path(folder, d.name), d.status), std::move(key)});
  }
  return in_listing_order(std::move(listed));
}

}  // namespace commands
