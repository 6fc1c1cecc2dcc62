/*
 * Adapts a `VectorIndex` to the `SemanticIndex` interface by forwarding each call unchanged, with
 * no locking or error handling of its own.
 */
#include "ai_classify/semantic_index.h"

#include "vector_index/vector_index.h"

namespace ai_classify {
namespace {

class OpenIndex final : public SemanticIndex {
 public:
  explicit OpenIndex(std::shared_ptr<vector_index::VectorIndex> index) : index_(std::move(index)) {}

  error::AppResult<std::vector<Vector>> encode_passage_batch(const std::vector<std::string>& texts) const override {
    return index_->encode_passage_batch(texts);
  }

  error::AppResult<Vector> encode_text(std::string_view text) const override { return index_->encode_text(text); }

  std::optional<std::string> get_file_text(const std::filesystem::path& path, std::size_t max_chars) const override {
    return index_->get_file_text(path, max_chars);
  }

 private:
  // Shared ownership keeps the index alive for as long as a run holds the adapter.
  std::shared_ptr<vector_index::VectorIndex> index_;
};

}  // namespace

std::shared_ptr<const SemanticIndex> semantic_index_of(std::shared_ptr<vector_index::VectorIndex> index) {
  // Null is passed on as null, so callers test the result once instead of failing at the first
  // forwarded call.
  if (!index) return nullptr;
  return std::make_shared<OpenIndex>(std::move(index));
}

}  // namespace ai_classify
