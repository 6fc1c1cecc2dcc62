/*
 * Reads and edits the map from tag to file paths, opening the store anew for each operation and
 * caching nothing. Every edit is a callback run by `update_tags_db`, so locking and error
 * conversion sit in one place. Reads go through `read_tags_db`, which logs a refused folder and
 * carries on with an empty map.
 */
#include "ai_classify/tags_store.h"

#include <algorithm>

#include "services/typed_store.h"
#include "services/private_folders.h"
#include "common/own_files.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace ai_classify {
namespace {

using error::AppError;

// The store; without a home its folder under /tmp is first made private, or refused.
error::Result<commands::TypedStore<TagsDb>, std::string> tags_store(platform::FileSystem& files) {
  auto path = commands::own_file_in_private_folder(common::OwnFile::Tags, files);
  if (!path) return error::err(std::move(path).error());
  return commands::TypedStore<TagsDb>(files, *path, "the tag store");
}

}  // namespace

std::filesystem::path tags_db_path() { return *common::own_file_path(common::OwnFile::Tags); }

// Do not edit this copy and hand it to `write_tags_db`: changes made by others in between would be
// lost. Use `update_tags_db`.
TagsDb read_tags_db(platform::FileSystem& files) {
  auto store = tags_store(files);
  if (!store) {
    commands::log_line(files, store.error());
    return {};
  }
  return store->read();
}

error::AppResult<error::Unit> write_tags_db(const TagsDb& db, platform::FileSystem& files) {
  return update_tags_db([&](TagsDb& stored) { stored = db; }, files);
}

error::AppResult<error::Unit> update_tags_db(const std::function<void(TagsDb&)>& change, platform::FileSystem& files) {
  auto store = tags_store(files);
  if (!store) return error::err(AppError::Io(std::move(store).error()));
  return commands::io_result(store->update([&](TagsDb& db) {
    change(db);
    // True asks for the write even when `change` altered nothing.
    return true;
  }));
}

error::AppResult<error::Unit> add_tag(const std::string& path, const std::string& tag, platform::FileSystem& files) {
  const std::string name(common::trim_white_space(tag));
  if (name.empty()) return error::err(AppError::Other("Tag name cannot be empty"));
  return update_tags_db(
      [&](TagsDb& db) {
        // `operator[]` creates the tag on first use. Paths are compared as text, so two spellings
        // of one file are two entries.
        auto& paths = db[name];
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
      },
      files);
}

error::AppResult<error::Unit> remove_tag(const std::string& path, const std::string& tag, platform::FileSystem& files) {
  return update_tags_db(
      [&](TagsDb& db) {
        // `find` rather than `operator[]`, which would create an unknown tag. The name is not
        // trimmed here.
        const auto found = db.find(tag);
        if (found == db.end()) return;
        std::erase(found->second, path);
        if (found->second.empty()) db.erase(found);
      },
      files);
}

error::AppResult<error::Unit> set_tag_files(const std::string& tag, const std::vector<std::string>& paths,
                                            platform::FileSystem& files) {
  return update_tags_db(
      [&](TagsDb& db) {
        // The tag name and list are stored as given, without the trimming and duplicate check of
        // `add_tag`.
        if (paths.empty()) {
          db.erase(tag);
        } else {
          db[tag] = paths;
        }
      },
      files);
}

// Colours are not stored but follow from the sorted position, so a new tag can recolour those
// after it: with "a" and "c", "c" is orange; adding "b" makes it green. The ninth tag starts again
// at red.
std::map<std::string, std::string> get_tags(platform::FileSystem& files) {
  std::map<std::string, std::string> colours;
  std::size_t position = 0;
  for (const auto& entry : read_tags_db(files)) {
    colours.emplace(entry.first, kTagColours[position++ % kTagColours.size()]);
  }
  return colours;
}

}  // namespace ai_classify
