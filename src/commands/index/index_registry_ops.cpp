/*
 * Opens the indexes of the registry's roots and reports their state. `ensure_loaded` is the one
 * place here that opens an index and fills `registry.loaded`; `all_loaded` and `primary` go
 * through it. The status opens no index: it asks the loaded ones and reads the counts of the
 * others from their databases.
 */
#include "commands/index/index_registry_ops.h"

#include <algorithm>

#include <fmt/format.h>

#include "services/index_db_path.h"
#include "vector_index/model_files.h"

namespace commands {

bool is_registered(const IndexRegistry& registry, const std::string& root) {
  return std::find(registry.roots.begin(), registry.roots.end(), root) != registry.roots.end();
}

error::Result<SharedIndex, std::string> ensure_loaded(IndexRegistry& registry, const std::string& root, bool use_int8) {
  // An index that is already loaded is answered as it is, whatever `use_int8` says.
  if (auto it = registry.loaded.find(root); it != registry.loaded.end()) return it->second;
  const auto model = vector_index::get_model_status(registry.files());
  if (!model.model_downloaded || !model.tokenizer_downloaded) {
    return error::err(std::string("Model not downloaded, please download first"));
  }
  const auto dir = vector_index::get_model_dir();
  auto opened = vector_index::VectorIndex::open(
      index_db_path(root, registry.files()), dir / vector_index::kModelFileName, dir / vector_index::kTokenizerFileName,
      use_int8, registry.shared_files());
  if (!opened) return error::err(fmt::format("Failed to load index: {}", opened.error().to_string()));
  if (is_registered(registry, root)) registry.loaded[root] = opened.value();
  return opened.value();
}

std::vector<SharedIndex> all_loaded(IndexRegistry& registry) {
  std::vector<SharedIndex> out;
  const auto roots = registry.roots;
  for (const auto& root : roots) {
    // A root that fails to open is left out, so positions in the answer need not match those in
    // `roots`.
    if (auto index = ensure_loaded(registry, root, true)) out.push_back(index.value());
  }
  return out;
}

// Only the first root is tried: if it fails to open the answer is null, even when a later root
// would open.
SharedIndex primary(IndexRegistry& registry) {
  if (registry.roots.empty()) return nullptr;
  auto index = ensure_loaded(registry, registry.roots.front(), true);
  return index ? index.value() : nullptr;
}

VectorIndexStatus compute_registry_status(IndexRegistry& registry) {
  const auto model = vector_index::get_model_status(registry.files());
  VectorIndexStatus status;
  status.model_downloaded = model.model_downloaded;
  status.tokenizer_downloaded = model.tokenizer_downloaded;
  status.model_size = model.model_size;
  status.tokenizer_size = model.tokenizer_size;
  for (const auto& root : registry.roots) {
    RootIndexStatus entry{root};
    if (auto it = registry.loaded.find(root); it != registry.loaded.end()) {
      const auto stats = it->second->get_stats();
      entry.file_count = stats.file_count;
      entry.chunk_count = stats.chunk_count;
    } else if (auto counts = vector_index::db_stats(index_db_path(root, registry.files()), registry.files())) {
      std::tie(entry.file_count, entry.chunk_count) = counts.value();
    }
    status.indexed_file_count += entry.file_count;
    status.indexed_chunk_count += entry.chunk_count;
    // True as soon as one root has an indexed file, even if no index is open.
    if (entry.file_count > 0) status.is_index_loaded = true;
    // Moved last, after the sums above have read the entry.
    status.indexed_roots.push_back(std::move(entry));
  }
  if (!registry.roots.empty()) status.indexed_root = registry.roots.front();
  return status;
}

}  // namespace commands
