// Command `analyze_storage` (async, blocking pool, no events, not cancellable): space per kind
// and the 20 largest files below the roots. "analyze_storage: no scan root specified" without
// roots; the row's failure text is "IO error: {}".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/file_entry.h"
#include "common/json_record.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr std::uint64_t kStorageDefaultDepth = 5;
inline constexpr std::size_t kLargestFiles = 20;

struct StorageCategory {
  std::string kind;
  std::string label;
  std::uint64_t size = 0;
  std::uint64_t count = 0;
};

struct StorageAnalysis {
  std::vector<StorageCategory> categories;
  std::vector<FileEntry> largest_files;  // largest first, at most 20
  std::uint64_t total_analyzed = 0;      // bytes
};

struct KindTotal {
  std::uint64_t size = 0;
  std::uint64_t count = 0;
};

struct RootStorage {
  std::map<std::string, KindTotal> totals;
  std::vector<FileEntry> largest;
};

// The display label of a kind id; "Other" for an unknown one.
std::string_view storage_label(std::string_view kind);

// One root: walked through `files` to `max_depth` with the files measured on the worker pool.
RootStorage analyze_one_root(const std::string& root, std::uint64_t max_depth, platform::FileSystem& files);

// Every root in order, neither de-duplicated nor tested for nesting.
StorageAnalysis analyze_roots(const std::vector<std::string>& roots, std::uint64_t max_depth,
                              platform::FileSystem& files);

// The command body: `roots` when not empty, else `root`.
error::AppResult<StorageAnalysis> analyze_storage(const std::optional<std::string>& root,
                                                  const std::optional<std::vector<std::string>>& roots,
                                                  std::optional<std::uint64_t> max_depth, platform::FileSystem& files);

}  // namespace commands

template <>
struct common::JsonRecord<commands::StorageCategory> {
  using R = commands::StorageCategory;
  static constexpr std::string_view name = "struct StorageCategory";
  static constexpr auto fields = std::tuple{required("kind", &R::kind), required("label", &R::label),
                                            required("size", &R::size), required("count", &R::count)};
};

template <>
struct common::JsonRecord<commands::StorageAnalysis> {
  using R = commands::StorageAnalysis;
  static constexpr std::string_view name = "struct StorageAnalysis";
  static constexpr auto fields = std::tuple{required("categories", &R::categories),
                                            required("largest_files", &R::largest_files),
                                            required("total_analyzed", &R::total_analyzed)};
};
