// The indexed folders ("roots") and the indexes opened for them in this run.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
  // does not destroy it) and reported on the log of `files`. Never fails. The file is read, and
  // later saved, through `files`.
  static IndexRegistry load_from_disk(std::shared_ptr<platform::FileSystem> files);
  // `HOME` (else ".") joined with ".sorvanta/index_roots.json".
  static std::filesystem::path registry_path();

  // Appends `root` when it is not listed yet / removes it, in memory and in the file. The file
  // is read, changed and written back under its lock across processes (a pretty-printed JSON
  // array, through the JSON file store), so the roots another instance of the program saved
  // meanwhile stay; the list in memory then becomes the file's. A failure is reported on
  // the log of `files` and otherwise ignored: the list in memory keeps the change. The caller holds
  // the state's lock.
  void add_root(const std::string& root);
  void remove_root(const std::string& root);

  // The seam of the file and of the indexes' databases: the one `load_from_disk` was given,
  // else the one `adopt_files` gave a registry that had none (the service bundle's).
  platform::FileSystem& files() const;
  void adopt_files(const std::shared_ptr<platform::FileSystem>& files);

  std::vector<std::string> roots;                                            // in registration order; saved
  std::map<std::string, std::shared_ptr<vector_index::VectorIndex>> loaded;  // never saved

 private:
  using Roots = std::vector<std::string>;
  std::shared_ptr<platform::FileSystem> files_;
  // Applies `change` to the list in memory and to the file's list.
  void change_roots(const std::function<void(Roots&)>& change);
};

// The one registry of the process behind one mutex; cloned into background tasks.
struct SharedIndexRegistry {
  std::mutex mutex;
  IndexRegistry registry;
};
using VectorIndexState = std::shared_ptr<SharedIndexRegistry>;

VectorIndexState make_vector_index_state(IndexRegistry registry);

}  // namespace commands
