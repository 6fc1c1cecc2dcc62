// Copying folder trees: the service behind `copy_item`, the fallback of `move_entries` and
// the restore from the trash.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

// Creates `path` with every missing parent (0777 before the umask). A folder already there
// is success; anything else in the way is EEXIST. `made`, when given, tells whether `path`
// itself was created by this call.
std::error_code create_dir_all(const std::filesystem::path& path, platform::FileSystem& files, bool* made = nullptr);

// One item a copy took from its source, as it was when copied, so that a move removes that
// and nothing the user put there or changed meanwhile.
struct CopiedItem {
  enum class Kind { File, Link, Folder };
  std::filesystem::path source;
  Kind kind;
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};
// Folders come after everything copied from inside them.
using CopyManifest = std::vector<CopiedItem>;

enum class LinkPolicy {
  Follow,  // a link is copied as what it leads to (a folder tree or a file's contents)
  Keep,    // a link is copied as a link with the same target text (moves keep the tree as it was)
};

// Copies the tree of the folder `source` into the folder `destination` (created when missing;
// a folder already there is accepted). Entries are taken in the order the system lists them;
// a file is never written over: one already at its place fails the copy with EEXIST.
// The first failure ends the copy and what was copied stays:
//   "IO error: {}"                          a system call failed (creating, listing, reading, copying)
//   "Cannot copy a folder into itself: {}"  `destination` is `source` or lies inside it (nothing is
//                                           written; the source as received), or a link or mount
//                                           inside the tree leads back to a folder being copied or
//                                           written (that entry's path)
// With a `manifest`, every item copied is added to it as it was just before its copy. Safe from any thread; shares
// nothing between calls.
error::AppResult<error::Unit> copy_tree(const std::filesystem::path& source, const std::filesystem::path& destination,
                                        LinkPolicy links, platform::FileSystem& files,
                                        CopyManifest* manifest = nullptr);

// `copy_tree` that follows links.
error::AppResult<error::Unit> copy_dir_recursive(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination, platform::FileSystem& files);

// Copies the item `source` (file, folder tree, or with LinkPolicy::Keep a link itself) into
// `folder` under `name`, or, when something is there, under the first free "{name} ({n})" for
// n = `first_counter`, `first_counter` + 1, ...; a counter of 0 stands for `name` itself.
// Answers the path used (`folder` joined with the name). The name is claimed atomically, so
// nothing is ever written over. Errors as `copy_tree`, and "IO error: {}" for the source. A
// folder copy that fails takes back what it made (its new folder too): each file, link and
// folder it created, while still the one it created, a folder only once empty; what another
// program put there meanwhile stays. A kill in the middle leaves what was copied so far.
error::AppResult<std::filesystem::path> copy_to_free_name(
    const std::filesystem::path& source, const std::filesystem::path& folder, const std::filesystem::path& name,
    unsigned long first_counter, LinkPolicy links, platform::FileSystem& files, CopyManifest* manifest = nullptr);

// Removes from the source what `manifest` lists, each only while it is still as it was
// copied (same file, size and modification time); folders only once empty. Answers true
// when everything went, false when something stayed because it changed or was added.
// A removal that fails otherwise is "IO error: {}". Uses `files.remove_tree` for files and
// links and `files.remove_empty_folder` for folders.
error::AppResult<bool> remove_copied(const CopyManifest& manifest, platform::FileSystem& files);

}  // namespace commands
