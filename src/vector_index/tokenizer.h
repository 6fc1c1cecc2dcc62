#pragma once
// Reader of a Hugging Face tokenizer.json with a Unigram model (the multilingual-e5 / XLM-RoBERTa
// layout): added tokens, normalizer, pre-tokenizer, model, post-processor, truncation and padding.
// A component this reader does not know is a load error, never a silent difference.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector_index/tokenizer/post_processor.h"
#include "error/app_error.h"
#include "platform/file_ops_fwd.h"

namespace vector_index {

struct TokenizerParts;

// Rows of equal length, row-major, as the model takes them.
struct EncodedBatch {
  std::size_t rows = 0;
  std::size_t seq = 0;
  std::vector<std::int64_t> ids;
  std::vector<std::int64_t> attention_mask;
  std::vector<std::int64_t> type_ids;
};

class Tokenizer {
 public:
  // Reads and checks the whole file. An unreadable file is an Io error; bad JSON, an unknown
  // component or a malformed one is a Parse error whose text says which. The file is read as
  // hostile: one past a bound of tokenizer/limits.h (size, nesting, values, Sequence depth,
  // token and pattern sizes, padding) is a Parse error naming the bound, found without deep
  // recursion or large allocations. The file is read through `files`.
  static error::AppResult<Tokenizer> from_file(const std::filesystem::path& path, platform::FileSystem& files);
  static error::AppResult<Tokenizer> from_json_text(std::string_view json_text);

  Tokenizer(Tokenizer&&) noexcept;
  Tokenizer& operator=(Tokenizer&&) noexcept;
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;
  ~Tokenizer();

  // One text (malformed UTF-8 is read as U+FFFD) to ids, type ids and attention mask of equal length,
  // with the file's own truncation and padding applied. Fails (Other) on a character the vocabulary
  // lacks when the model has no unknown id, and when normalizing would pass its bounds (the text
  // growing more than 16-fold, a regex backtracking too long). Safe to call from several threads at once.
  error::AppResult<Encoding> encode(std::string_view text, bool add_special_tokens) const;

  // The first `max_ids` values of `encode(text, true)`. Words past those are not encoded, so a
  // failure there (a character the vocabulary lacks) goes unseen; the whole text is still
  // normalized.
  error::AppResult<Encoding> encode_head(std::string_view text, std::size_t max_ids) const;

  // Each text encoded as `encode(text, true)`, cut to its first `max_len` ids, then padded at the end
  // to the longest row with 0 in ids, mask and type ids. The first failure fails the batch.
  error::AppResult<EncodedBatch> encode_batch(const std::vector<std::string>& texts, std::size_t max_len) const;

  std::optional<std::uint32_t> token_to_id(std::string_view token) const;
  std::size_t vocab_size() const;

 private:
  explicit Tokenizer(std::unique_ptr<TokenizerParts> parts);

  std::unique_ptr<TokenizerParts> parts_;
};

}  // namespace vector_index
