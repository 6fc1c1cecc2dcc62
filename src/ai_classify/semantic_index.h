// What a classification run uses of an index: its passage embeddings and the file texts it
// stores. Runs take it through this interface, so tests and benchmarks plug in any engine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace vector_index {
class VectorIndex;
}

namespace ai_classify {

using Vector = std::vector<float>;

class SemanticIndex {
 public:
  virtual ~SemanticIndex() = default;

  // One vector per text, in order ("passage: " is added by the engine). May be called from
  // the run's thread only; implementations serialise their own engine use.
  virtual error::AppResult<std::vector<Vector>> encode_passage_batch(const std::vector<std::string>& texts) const = 0;

  // The query embedding of one text, used exactly as given (callers add "query: ").
  virtual error::AppResult<Vector> encode_text(std::string_view text) const = 0;

  // The stored text of the file, at most `max_chars` characters; nothing when none is stored.
  // Called from worker threads at the same time.
  virtual std::optional<std::string> get_file_text(const std::filesystem::path& path, std::size_t max_chars) const = 0;
};

// The interface over an open index (its engine and its stored chunk texts); shares the index.
std::shared_ptr<const SemanticIndex> semantic_index_of(std::shared_ptr<vector_index::VectorIndex> index);

}  // namespace ai_classify
