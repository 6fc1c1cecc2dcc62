/*
 * Copies a file, link or folder tree without writing over a file, and keeps the lists needed to
 * undo the copy or finish it as a move. `copy_to_free_name` claims a name by creating the item
 * there, then passes a folder to the depth-first `TreeCopier`. The manifest names the sources
 * copied, which `remove_copied` deletes later; `MadeList` names what was created, which is taken
 * back when the copy fails. Order matters in both: the manifest has a folder after its contents,
 * `MadeList` has it before.
 */
#include "services/copy_tree.h"

#include <cerrno>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <sys/stat.h>

#include "services/path_names.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;
using error::AppResult;
using error::Unit;

using FolderId = std::pair<dev_t, ino_t>;

AppError into_itself(const fs::path& path) {
  return AppError::Other(fmt::format("Cannot copy a folder into itself: {}", common::path_text(path)));
}

// Fills `st` only on success; on an error it keeps its old contents, so callers test the result
// first. With `follow` false a link is described itself instead of its target.
std::error_code stat_of(const fs::path& path, struct stat& st, bool follow, platform::FileSystem& files) {
  auto status = files.status(path, follow);
  if (!status) return status.error();
  st = status.value();
  return {};
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

CopiedItem item_of(const fs::path& path, CopiedItem::Kind kind, const struct stat& st) {
  return {path, kind, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Device and inode show that it is the same file, size and time that its contents were left alone.
// The time is compared to the nanosecond, so a rewrite of equal length within the same second can
// still be noticed.
bool unchanged(const CopiedItem& item, const struct stat& st) {
  return item.device == st.st_dev && item.inode == st.st_ino && item.size == st.st_size &&
         same_time(item.modified, st.st_mtim);
}

// Adds copied items to a manifest, when there is one.
class Recorder {
 public:
  Recorder(CopyManifest* manifest, bool follow, platform::FileSystem& files)
      : manifest_(manifest), follow_(follow), fs_(files) {}

  // Copies one non-folder with `copy` and records it as it was before: one that changes
  // during the copy no longer matches and stays at the removal.
  template <class Copy>
  std::error_code copied(const fs::path& source, CopiedItem::Kind kind, Copy copy) {
    struct stat before {};
    // A source whose status cannot be read here is still copied but gets no manifest entry, so a
    // later removal leaves it in place.
    const bool seen = manifest_ != nullptr && !stat_of(source, before, follow_, fs_);
    if (auto ec = copy()) return ec;
    if (seen) manifest_->push_back(item_of(source, kind, before));
    return {};
  }

  void folder(const fs::path& source, const struct stat& st) {
    if (manifest_ != nullptr) manifest_->push_back(item_of(source, CopiedItem::Kind::Folder, st));
  }

 private:
  CopyManifest* manifest_;
  bool follow_;
  platform::FileSystem& fs_;
};

// What a copy created at its destination, each as it was made, in the order made (a folder
// before what it holds), so that a copy that fails takes back what it made and nothing else.
class MadeList {
 public:
  explicit MadeList(platform::FileSystem& files) : fs_(files) {}

  void add(const fs::path& path, bool folder) {
    // Links are not followed, so a copied link is noted by its own inode, the one `take_back`
    // compares. An item whose status cannot be read is not noted and therefore stays after a
    // failure.
    if (auto st = fs_.status(path, false)) made_.push_back({path, folder, st->st_dev, st->st_ino});
  }

  // Removes, last made first, each item still the one made: a folder only once empty, so what
  // another program put there stays, and a path that now leads elsewhere is left alone.
  void take_back() const {
    // Backwards, because a folder is noted before its contents and can be removed only after they
    // are gone.
    for (auto item = made_.rbegin(); item != made_.rend(); ++item) {
      const auto st = fs_.status(item->path, false);
      if (!st || st->st_dev != item->device || st->st_ino != item->inode) continue;
      const auto ec = item->folder ? fs_.remove_empty_folder(item->path) : fs_.remove_tree(item->path);
      // These three results are expected: the item has already gone, or the folder holds something
      // the copy did not make. Other errors are logged and the loop goes on, so one stubborn item
      // does not keep the rest.
      if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::directory_not_empty &&
          ec != std::errc::file_exists) {
        fs_.log(fmt::format("Could not remove the partial copy {}: {}", common::path_text(item->path), ec.message()));
      }
    }
  }

 private:
  struct Made {
    fs::path path;
    bool folder;
    dev_t device;
    ino_t inode;
  };
  platform::FileSystem& fs_;
  std::vector<Made> made_;
};

// Walks one tree. Folders are known by device and inode, not by path, so a loop is noticed even
// when a link or mount gives the same folder another name.
class TreeCopier {
 public:
  // `made` (borrowed, may be null): where the items the copy creates are added.
  TreeCopier(LinkPolicy links, platform::FileSystem& files, CopyManifest* manifest, MadeList* made)
      : links_(links), fs_(files), record_(manifest, links == LinkPolicy::Follow, files), made_(made) {}

  AppResult<Unit> copy_folder(const fs::path& source, const fs::path& destination) {
    struct stat st {};
    if (auto ec = stat_of(source, st, true, fs_)) return error::err(AppError::from_error_code(ec));
    const FolderId id{st.st_dev, st.st_ino};
    // `open_` holds the ancestors of this folder. If `a/b` is a link to `a` and links are
    // followed, `b` has the id of `a`, which is still open, and the copy ends instead of
    // descending forever. `written_` catches a path that leads into the destination, where the
    // copy would keep meeting its own output.
    if (open_.contains(id) || written_.contains(id)) return error::err(into_itself(source));

    if (auto ec = make_folder(destination)) return error::err(AppError::from_error_code(ec));
    struct stat dst {};
    if (auto ec = stat_of(destination, dst, true, fs_)) return error::err(AppError::from_error_code(ec));
    // The id exists only once the folder does, and it must be known before any entry is visited,
    // since an entry may lead here.
    written_.insert({dst.st_dev, dst.st_ino});

    open_.insert(id);
    auto result = copy_entries(source, destination);
    // Closed again so that two sibling links to one folder are both copied; only a folder inside
    // itself is refused.
    open_.erase(id);
    // Added after its entries, and only when all of them were copied, so `remove_copied` empties a
    // folder before it tries to remove it.
    if (result) record_.folder(source, st);
    return result;
  }

 private:
  AppResult<Unit> copy_entries(const fs::path& source, const fs::path& destination) {
    auto reader = fs_.read_dir(source);
    if (!reader) return error::err(AppError::from_error_code(reader.error()));
    for (;;) {
      auto next = reader->next();
      if (!next) return error::err(AppError::from_error_code(next.error().code));
      // A successful read without an entry marks the end of the listing; an empty folder gets here
      // at once.
      if (!next.value()) return Unit{};
      const std::string& name = next.value()->name;
      auto copied = copy_entry(source / name, destination / name);
      if (!copied) return copied;
    }
  }

  AppResult<Unit> copy_entry(const fs::path& entry, const fs::path& target) {
    struct stat st {};
    // The link itself has to be looked at first, because the status read further down follows
    // links and would never show one.
    if (links_ == LinkPolicy::Keep) {
      if (auto ec = stat_of(entry, st, false, fs_)) return error::err(AppError::from_error_code(ec));
      if (S_ISLNK(st.st_mode)) {
        return done(target,
                    record_.copied(entry, CopiedItem::Kind::Link, [&] { return fs_.copy_symlink(entry, target); }));
      }
    }
    // With `Follow`, a link whose target is missing fails here and ends the whole copy.
    if (auto ec = stat_of(entry, st, true, fs_)) return error::err(AppError::from_error_code(ec));
    if (S_ISDIR(st.st_mode)) return copy_folder(entry, target);
    return done(target,
                record_.copied(entry, CopiedItem::Kind::File, [&] { return fs_.copy_file_new(entry, target); }));
  }

  AppResult<Unit> done(const fs::path& target, std::error_code ec) {
    if (ec) return error::err(AppError::from_error_code(ec));
    if (made_ != nullptr) made_->add(target, false);
    return Unit{};
  }

  // The folder `destination`, created (and its missing parents) unless one is there already.
  std::error_code make_folder(const fs::path& destination) {
    bool made = false;
    // Only `destination` itself is reported as made; parents created on the way are not added to
    // the list. A folder that was already there is not added either, so `take_back` never removes
    // it.
    if (auto ec = create_dir_all(destination, fs_, &made)) return ec;
    if (made && made_ != nullptr) made_->add(destination, true);
    return {};
  }

  LinkPolicy links_;
  platform::FileSystem& fs_;
  Recorder record_;
  MadeList* made_;
  std::set<FolderId> open_;     // source folders on the current branch
  std::set<FolderId> written_;  // folders the copy writes into
};

}  // namespace

// Tries the full path first and climbs only when a parent is missing. For `/a/b/c` with only `/a`
// present, `c` fails, `b` is created by the inner call, and `c` is tried again.
std::error_code create_dir_all(const fs::path& path, platform::FileSystem& files, bool* made) {
  if (made != nullptr) *made = false;
  if (path.empty()) return {};
  std::error_code ec = files.make_dir(path);
  if (ec == std::errc::no_such_file_or_directory) {
    // A path without a parent, or one that is its own parent, ends the climb, and the first error
    // stands.
    if (auto parent = parent_folder(path); parent && !parent->empty() && *parent != path) {
      if (auto up = create_dir_all(*parent, files)) return up;
      ec = files.make_dir(path);
    }
  }
  if (!ec) {
    if (made != nullptr) *made = true;
    return {};
  }
  // Looked up after any failure, so a folder that another program created in between, or a link to
  // a folder, also counts as success.
  if (auto st = files.status(path, true); st && S_ISDIR(st->st_mode)) return {};
  return ec;
}

namespace {

AppResult<Unit> copy_tree_into(const fs::path& source, const fs::path& destination, LinkPolicy links,
                               platform::FileSystem& files, CopyManifest* manifest, MadeList* made) {
  // Both paths are resolved before comparing, so a destination that reaches the source through a
  // link is recognised. The destination may not exist yet, hence the weak form. If it cannot be
  // resolved this test is passed over, and the id sets in `TreeCopier` remain.
  const auto from = files.canonical(source);
  if (!from) return error::err(AppError::from_error_code(from.error()));
  const auto to = files.weakly_canonical(fs::absolute(destination));
  if (to && is_same_or_inside(to.value(), from.value())) return error::err(into_itself(source));
  return TreeCopier(links, files, manifest, made).copy_folder(source, destination);
}

}  // namespace

AppResult<Unit> copy_tree(const fs::path& source, const fs::path& destination, LinkPolicy links,
                          platform::FileSystem& files, CopyManifest* manifest) {
  return copy_tree_into(source, destination, links, files, manifest, nullptr);
}

AppResult<fs::path> copy_to_free_name(const fs::path& source, const fs::path& folder, const fs::path& name,
                                      unsigned long first_counter, LinkPolicy links, platform::FileSystem& files,
                                      CopyManifest* manifest) {
  struct stat st {};
  // If this status read fails, `keep_link` is false and the read below reports the error.
  const bool keep_link = links == LinkPolicy::Keep && !stat_of(source, st, false, files) && S_ISLNK(st.st_mode);
  if (!keep_link) {
    if (auto ec = stat_of(source, st, true, files)) return error::err(AppError::from_error_code(ec));
  }
  const bool is_folder = !keep_link && S_ISDIR(st.st_mode);
  // Tested before a name is claimed: `copy_tree_into` makes the same test, but by then the new
  // folder would already exist inside the source.
  if (is_folder) {
    const auto from = files.canonical(source);
    if (!from) return error::err(AppError::from_error_code(from.error()));
    const auto into = files.weakly_canonical(fs::absolute(folder));
    if (into && is_same_or_inside(into.value(), from.value())) return error::err(into_itself(source));
  }
  Recorder record(manifest, !keep_link, files);
  // Creating the item is also the test for a free name, so no other program can take the name
  // between the two. With `first_counter` 0 the order is `name`, `numbered_name(name, 1)`,
  // `numbered_name(name, 2)`; a taken name moves on, and any other error ends the search.
  for (unsigned long counter = first_counter;; ++counter) {
    const fs::path target = folder / (counter == 0 ? name : numbered_name(name, counter));
    std::error_code claimed = keep_link   ? record.copied(source, CopiedItem::Kind::Link,
                                                          [&] { return files.copy_symlink(source, target); })
                              : is_folder ? files.make_dir(target)
                                          : record.copied(source, CopiedItem::Kind::File,
                                                          [&] { return files.copy_file_new(source, target); });
    if (claimed == std::errc::file_exists) continue;
    if (claimed) return error::err(AppError::from_error_code(claimed));
    if (is_folder) {
      MadeList made(files);
      // Noted by hand, because `make_folder` will find this folder in place and not count it as
      // made.
      made.add(target, true);
      auto copied = copy_tree_into(source, target, links, files, manifest, &made);
      if (!copied) {
        // The manifest keeps the entries added before the failure, so it may be given to
        // `remove_copied` only after a copy that succeeded.
        made.take_back();
        return error::err(std::move(copied).error());
      }
    }
    return target;
  }
}

AppResult<bool> remove_copied(const CopyManifest& manifest, platform::FileSystem& files) {
  bool all_gone = true;
  for (const auto& item : manifest) {
    std::error_code ec;
    if (item.kind == CopiedItem::Kind::Folder) {
      // No comparison with the recorded status here: removing the contents has already changed the
      // folder's time. Being empty is the condition instead.
      ec = files.remove_empty_folder(item.source);
      // POSIX lets a system report a folder that is not empty with either code.
      if (ec == std::errc::directory_not_empty || ec == std::errc::file_exists) {
        all_gone = false;
        continue;
      }
    } else {
      struct stat st {};
      // The entry itself is examined, so a link that was copied as the file it leads to does not
      // match its record and stays.
      const auto missing = stat_of(item.source, st, false, files);
      if (missing == std::errc::no_such_file_or_directory) continue;
      if (missing || !unchanged(item, st)) {
        all_gone = false;  // replaced or changed since it was copied: not ours to remove
        continue;
      }
      ec = files.remove_tree(item.source);
    }
    // An item already gone counts as removed. Any other error stops the loop, with the earlier
    // items already deleted.
    if (ec && ec != std::errc::no_such_file_or_directory) return error::err(AppError::from_error_code(ec));
  }
  return all_gone;
}

AppResult<Unit> copy_dir_recursive(const fs::path& source, const fs::path& destination, platform::FileSystem& files) {
  return copy_tree(source, destination, LinkPolicy::Follow, files);
}

}  // namespace commands
