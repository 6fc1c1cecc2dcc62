// Opening, listing and reporting the registry's roots. Every function requires the caller to
// hold the state's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "services/index_registry.h"
#include "common/json_record.h"
#include "error/result.h"
#include "vector_index/vector_index.h"

namespace commands {

using SharedIndex = std::shared_ptr<vector_index::VectorIndex>;

struct RootIndexStatus {
  std::string root;
  std::uint64_t file_count = 0;
  std::uint64_t chunk_count = 0;
};

struct VectorIndexStatus {
  bool model_downloaded = false;
  bool tokenizer_downloaded = false;
  std::uint64_t model_size = 0;
  std::uint64_t tokenizer_size = 0;
  bool is_index_loaded = false;
  std::uint64_t indexed_file_count = 0;
  std::uint64_t indexed_chunk_count = 0;
  std::optional<std::string> indexed_root;
  std::vector<RootIndexStatus> indexed_roots;
};

// Whether `root` is in the list of roots.
bool is_registered(const IndexRegistry& registry, const std::string& root);

// The root's open index, opened on first use and kept among the loaded while the root is
// registered; a root not registered yet is opened and not kept (`open_and_register` registers
// it, without the state's lock). Errors: "Model not downloaded, please download first",
// "Failed to load index: {}".
error::Result<SharedIndex, std::string> ensure_loaded(IndexRegistry& registry, const std::string& root, bool use_int8);

// The indexes of every registered root that opens, in registry order (int8).
std::vector<SharedIndex> all_loaded(IndexRegistry& registry);

// The first root's index, or nothing.
SharedIndex primary(IndexRegistry& registry);

// Model status and every root's counts (open: its stats; else the database read-only, 0 on failure).
VectorIndexStatus compute_registry_status(IndexRegistry& registry);

}  // namespace commands

template <>
struct common::JsonRecord<commands::RootIndexStatus> {
  static constexpr std::string_view name = "struct RootIndexStatus";
  static constexpr auto fields = std::tuple{common::required("root", &commands::RootIndexStatus::root),
                                            common::required("file_count", &commands::RootIndexStatus::file_count),
                                            common::required("chunk_count", &commands::RootIndexStatus::chunk_count)};
};

template <>
struct common::JsonRecord<commands::VectorIndexStatus> {
  using S = commands::VectorIndexStatus;
  static constexpr std::string_view name = "struct VectorIndexStatus";
  static constexpr auto fields = std::tuple{common::required("model_downloaded", &S::model_downloaded),
                                            common::required("tokenizer_downloaded", &S::tokenizer_downloaded),
                                            common::required("model_size", &S::model_size),
                                            common::required("tokenizer_size", &S::tokenizer_size),
                                            common::required("is_index_loaded", &S::is_index_loaded),
                                            common::required("indexed_file_count", &S::indexed_file_count),
                                            common::required("indexed_chunk_count", &S::indexed_chunk_count),
                                            common::required("indexed_root", &S::indexed_root),
                                            common::required("indexed_roots", &S::indexed_roots)};
};
