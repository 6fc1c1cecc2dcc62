// The tags store `~/.sorvanta/tags/tags.json`: tag name -> file paths in the order they were
// added, one JSON object written with a two-space indent and no final newline ("{}" when empty).
// Every operation reads the file afresh. Changes run under the file's lock, in the process and
// across processes (read, change, write), so overlapping callers on any thread or in any
// instance of the program never lose each other's changes;
// the file is replaced atomically. A file that cannot be parsed is set aside as `.bad` and
// reported on the log before anything replaces it; one that exists but cannot be read makes a
// change fail instead of emptying the store. A store whose lock stays held elsewhere for about
// 2 s answers "the tag store is busy; …" instead of waiting on. Without a home the store lives
// under /tmp, in folders made for this user alone; folders there that someone else owns, or
// links, are refused (reads give an empty store, changes fail).
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

using TagsDb = std::map<std::string, std::vector<std::string>>;

// The colours of `get_tags`, by position modulo 8.
inline constexpr std::array<std::string_view, 8> kTagColours = {"red",    "orange", "green", "blue",
                                                                "purple", "cyan",   "pink",  "yellow"};

// `<home>/.sorvanta/tags/tags.json`, "/tmp" standing in for a missing home.
std::filesystem::path tags_db_path();

// The store; never fails (missing, unreadable or damaged file: empty).
TagsDb read_tags_db(platform::FileSystem& files);

// Replaces the whole store with `db`, a damaged file being set aside first. "IO error: {}"
// when the file exists but cannot be read, or cannot be written.
error::AppResult<error::Unit> write_tags_db(const TagsDb& db, platform::FileSystem& files);

// Under the store's lock: reads it, lets `change` edit it and writes it back (always).
// "IO error: {}" when the file exists but cannot be read, or cannot be written.
error::AppResult<error::Unit> update_tags_db(const std::function<void(TagsDb&)>& change, platform::FileSystem& files);

// Adds `path` (unchanged) to the tag named `tag` trimmed, once. "Tag name cannot be empty"
// for a blank name, before the file is touched; otherwise fails as `update_tags_db`.
error::AppResult<error::Unit> add_tag(const std::string& path, const std::string& tag, platform::FileSystem& files);

// Removes every occurrence of `path` from the tag named exactly `tag`, and the tag once empty.
// Fails as `update_tags_db`.
error::AppResult<error::Unit> remove_tag(const std::string& path, const std::string& tag, platform::FileSystem& files);

// Makes `paths` the tag's list; an empty list removes the tag. Fails as `update_tags_db`.
error::AppResult<error::Unit> set_tag_files(const std::string& tag, const std::vector<std::string>& paths,
                                            platform::FileSystem& files);

// Each stored tag with the palette colour of its position in the store's order; never fails
// (as `read_tags_db`).
std::map<std::string, std::string> get_tags(platform::FileSystem& files);

}  // namespace ai_classify
