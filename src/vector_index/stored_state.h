// The stored state of every file of an index (its `file_meta` rows), read once per batch.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "error/app_error.h"
#include "vector_index/sqlite.h"

namespace vector_index {

inline constexpr std::string_view kStageFulltext = "fulltext";
inline constexpr std::string_view kStageMetadata = "metadata";

struct StoredFile {
  std::string content_hash;
  std::uint64_t modified_at = 0;
  std::string stage;
};

// Keyed by the path text.
using StoredState = std::unordered_map<std::string, StoredFile>;

// Every readable row of `file_meta`; rows with a NULL, a non-text value or a negative time are
// left out. Fails only when the statement cannot be prepared or stepped.
error::AppResult<StoredState> read_stored_state(sql::Connection& conn);

}  // namespace vector_index
