// The indexed folders ("roots") and the indexes opened for them in this run.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vector_index {
class VectorIndex;
}

namespace commands {

// A root is identified by its exact string: no normalisation, no case folding.
class IndexRegistry {
 public:
  // The saved roots, nothing loaded. A missing, unreadable or malformed file gives an
  // empty list, silently. Never fails.
  static IndexRegistry load_from_disk();
  // `HOME` (else ".") joined with ".sorvanta/index_roots.json".
  static std::filesystem::path registry_path();

  // Writes the root list as a pretty-printed JSON array; failures are ignored, the list in
  // memory stays authoritative. The caller holds the state's lock.
  void save() const;

  std::vector<std::string> roots;  // in registration order; saved
  std::map<std::string, std::shared_ptr<vector_index::VectorIndex>> loaded;  // never saved
};

// The one registry of the process behind one mutex; cloned into background tasks.
struct SharedIndexRegistry {
  std::mutex mutex;
  IndexRegistry registry;
};
using VectorIndexState = std::shared_ptr<SharedIndexRegistry>;

VectorIndexState make_vector_index_state(IndexRegistry registry);

}  // namespace commands
