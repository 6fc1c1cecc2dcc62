// The indexed folders ("roots") and the indexes opened for them in this run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "error/result.h"

namespace platform {
class FileSystem;
}
namespace vector_index {
class VectorIndex;
}

namespace commands {

// A root is identified by its exact string: no normalisation, no case folding.
class IndexRegistry {
 public:
  // The saved roots, nothing loaded. A missing or unreadable file gives an empty list; a file
  // that is not a JSON array of strings is set aside as `index_roots.json.bad` (so the next save
  // does not destroy it) and reported on the log of `files`, as is a folder under /tmp refused
  // as not private. Never fails. The file is read, and later saved, through `files`.
  static IndexRegistry load_from_disk(std::shared_ptr<platform::FileSystem> files);
  // `HOME` (else /tmp, in folders made for this user alone) joined with
  // ".sorvanta/index_roots.json".
  static std::filesystem::path registry_path();

  using Roots = std::vector<std::string>;
  // The file's list after a change, with its place in the order of this process's saves.
  struct SavedRoots {
    Roots roots;
    std::uint64_t order = 0;
  };

  // Applies `change` to the file's list and writes it back, under the file's lock across
  // processes (a pretty-printed JSON array, through the JSON file store), so the roots another
  // instance of the program saved meanwhile stay. Waits for that lock (about 2 s, see
  // `platform::lock_wait`), so the caller must not hold the state's lock. Fails with the store's
  // text, "the list of indexed folders is busy; try again later (…)" while another program keeps
  // the lock; the file is then unchanged. Without `HOME` the file's folder under /tmp is made
  // private first, or refused.
  static error::Result<SavedRoots, std::string> save_change(platform::FileSystem& files,
                                                            const std::function<void(Roots&)>& change);
  // Makes `saved` the list in memory, unless a list this process saved later was taken already.
  // The caller holds the state's lock.
  void take(SavedRoots saved);

  // Appends `root` when it is not listed yet / removes it: `save_change`, then `take`. On failure
  // the list in memory stays as it was. For a caller that holds no lock of the state.
  error::Result<error::Unit, std::string> add_root(const std::string& root);
  error::Result<error::Unit, std::string> remove_root(const std::string& root);

  // The seam of the file and of the indexes' databases: the one `load_from_disk` was given,
  // else the one `adopt_files` gave a registry that had none (the service bundle's).
  platform::FileSystem& files() const;
  const std::shared_ptr<platform::FileSystem>& shared_files() const { return files_; }
  void adopt_files(const std::shared_ptr<platform::FileSystem>& files);

  std::vector<std::string> roots;                                            // in registration order; saved
  std::map<std::string, std::shared_ptr<vector_index::VectorIndex>> loaded;  // never saved

 private:
  std::shared_ptr<platform::FileSystem> files_;
  std::uint64_t taken_order_ = 0;  // of the saved list in memory; 0: as loaded
  error::Result<error::Unit, std::string> change_roots(const std::function<void(Roots&)>& change);
};

// The one registry of the process behind one mutex; cloned into background tasks.
struct SharedIndexRegistry {
  std::mutex mutex;
  IndexRegistry registry;
};
using VectorIndexState = std::shared_ptr<SharedIndexRegistry>;

VectorIndexState make_vector_index_state(IndexRegistry registry);

}  // namespace commands
