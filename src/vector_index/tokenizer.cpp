#include "vector_index/tokenizer.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/file_read.h"
#include "vector_index/tokenizer/added_vocabulary.h"
#include "vector_index/tokenizer/bounded_json.h"
#include "vector_index/tokenizer/json_fields.h"
#include "vector_index/tokenizer/length_settings.h"
#include "vector_index/tokenizer/limits.h"
#include "vector_index/tokenizer/normalizer.h"
#include "vector_index/tokenizer/pre_tokenizer.h"
#include "vector_index/tokenizer/unigram_model.h"
#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

struct TokenizerParts {
  std::unique_ptr<Normalizer> normalizer;       // may be null
  std::unique_ptr<PreTokenizer> pre_tokenizer;  // may be null
  UnigramModel model;
  AddedVocabulary added;
  PostProcessor post_processor;
  std::optional<Truncation> truncation;
  std::optional<Padding> padding;
};

namespace {

TokResult<UnigramModel> parse_model(const nlohmann::json& root) {
  const auto* spec = find_field(root, "model");
  if (!spec) return tok_error("missing \"model\"");
  auto type = component_type(*spec, "model");
  if (!type) return tok_error(type.error());
  if (type.value() != "Unigram") return tok_error("unsupported model type \"" + type.value() + "\"");
  return UnigramModel::from_json(*spec);
}

TokResult<error::Unit> check_decoder(const nlohmann::json& root) {
  // Decoding is not used, but a decoder other than Metaspace means a different kind of tokenizer.
  const auto* spec = find_field(root, "decoder");
  if (!spec) return error::Unit{};
  auto type = component_type(*spec, "decoder");
  if (!type) return tok_error(type.error());
  if (type.value() != "Metaspace") return tok_error("unsupported decoder type \"" + type.value() + "\"");
  return error::Unit{};
}

TokResult<std::unique_ptr<TokenizerParts>> parse_parts(const nlohmann::json& root);

}  // namespace

Tokenizer::Tokenizer(std::unique_ptr<TokenizerParts> parts) : parts_(std::move(parts)) {}
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;
Tokenizer::~Tokenizer() = default;

error::AppResult<Tokenizer> Tokenizer::from_file(const std::filesystem::path& path, platform::FileSystem& files) {
  // Read no further than one byte past the bound: that is enough to refuse the file.
  auto content = platform::read_file_head(files, path.string(), tokenizer_limits::kFileBytes + 1);
  if (!content) return error::err(error::AppError::Io(path.string() + ": " + content.error().text()));
  return from_json_text(content.value());
}

error::AppResult<Tokenizer> Tokenizer::from_json_text(std::string_view json_text) {
  const auto parse_error = [](std::string text) { return error::err(error::AppError::Parse(std::move(text))); };
  namespace limits = tokenizer_limits;
  auto parsed = parse_bounded_json(json_text, {limits::kFileBytes, limits::kJsonDepth, limits::kJsonValues});
  if (!parsed) return parse_error("tokenizer.json " + parsed.error());
  const nlohmann::json root = std::move(parsed).value();
  if (!root.is_object()) return parse_error("tokenizer.json is not a JSON object");
  try {
    auto parts = parse_parts(root);
    if (!parts) return parse_error("tokenizer.json: " + parts.error());
    return Tokenizer(std::move(parts).value());
  } catch (const nlohmann::json::exception& e) {
    return parse_error(std::string("tokenizer.json has an unexpected value: ") + e.what());
  }
}

namespace {

TokResult<std::unique_ptr<TokenizerParts>> parse_parts(const nlohmann::json& root) {
  auto parts = std::make_unique<TokenizerParts>();
  if (const auto* spec = find_field(root, "normalizer")) {
    auto normalizer = parse_normalizer(*spec);
    if (!normalizer) return tok_error(normalizer.error());
    parts->normalizer = std::move(normalizer).value();
  }
  if (const auto* spec = find_field(root, "pre_tokenizer")) {
    auto pre_tokenizer = parse_pre_tokenizer(*spec);
    if (!pre_tokenizer) return tok_error(pre_tokenizer.error());
    parts->pre_tokenizer = std::move(pre_tokenizer).value();
  }
  auto model = parse_model(root);
  if (!model) return tok_error(model.error());
  parts->model = std::move(model).value();
  auto added = AddedVocabulary::from_json(find_field(root, "added_tokens"), parts->normalizer.get());
  if (!added) return tok_error(added.error());
  parts->added = std::move(added).value();
  auto post_processor = PostProcessor::from_json(find_field(root, "post_processor"));
  if (!post_processor) return tok_error(post_processor.error());
  parts->post_processor = std::move(post_processor).value();
  if (auto decoder = check_decoder(root); !decoder) return tok_error(decoder.error());
  auto truncation = parse_truncation(find_field(root, "truncation"));
  if (!truncation) return tok_error(truncation.error());
  parts->truncation = truncation.value();
  auto padding = parse_padding(find_field(root, "padding"));
  if (!padding) return tok_error(padding.error());
  parts->padding = padding.value();
  return parts;
}

}  // namespace

namespace {

// The model's ids of `text`, up to special tokens, truncation and padding. Once `stop_after`
// ids are there the words left are not encoded: a word's ids depend on that word alone.
error::AppResult<std::vector<std::uint32_t>> model_ids(const TokenizerParts& p, std::string_view text,
                                                       std::size_t stop_after) {
  const std::string input = utf8::to_valid(text, utf8::Invalid::ReplaceEachByte);
  std::vector<std::uint32_t> ids;

  const auto encode_plain = [&](std::string_view plain, bool at_input_start) -> TokResult<error::Unit> {
    std::vector<Word> words{Word{std::string(plain), at_input_start}};
    if (p.pre_tokenizer) words = p.pre_tokenizer->pre_tokenize(std::move(words));
    for (const auto& word : words) {
      if (ids.size() >= stop_after) break;
      if (auto done = p.model.encode(word.text, ids); !done) return tok_error(done.error());
    }
    return error::Unit{};
  };

  for (const TextSegment& raw : p.added.split_raw(input)) {
    if (ids.size() >= stop_after) break;
    if (raw.token_id) {
      ids.push_back(*raw.token_id);
      continue;
    }
    std::string normalized(raw.text);
    if (p.normalizer) {
      auto done = p.normalizer->normalize(raw.text, tokenizer_limits::normalized_limit(raw.text.size()));
      if (!done) return error::err(error::AppError::Other(done.error()));
      normalized = std::move(done).value();
    }
    for (const TextSegment& piece : p.added.split_normalized(normalized)) {
      if (piece.token_id) {
        ids.push_back(*piece.token_id);
      } else if (auto done = encode_plain(piece.text, raw.offset == 0 && piece.offset == 0); !done) {
        return error::err(error::AppError::Other(done.error()));
      }
    }
  }
  return ids;
}

// Special tokens, the file's truncation and padding around the model's ids.
Encoding finish(const TokenizerParts& p, std::vector<std::uint32_t> ids, bool add_special_tokens) {
  if (p.truncation) {
    const std::size_t added = add_special_tokens ? p.post_processor.added_tokens() : 0;
    const std::size_t max_length = p.truncation->max_length;
    truncate(ids, *p.truncation, max_length > added ? max_length - added : 0);
  }
  Encoding encoding = p.post_processor.apply(std::move(ids), add_special_tokens);
  if (p.padding) pad(encoding, *p.padding, p.padding->fixed_length.value_or(encoding.ids.size()));
  return encoding;
}

}  // namespace

error::AppResult<Encoding> Tokenizer::encode(std::string_view text, bool add_special_tokens) const {
  auto ids = model_ids(*parts_, text, SIZE_MAX);
  if (!ids) return error::err(std::move(ids).error());
  return finish(*parts_, std::move(ids).value(), add_special_tokens);
}

// Why `max_ids` of the model's ids are enough. They are the first ids of the text's, so the
// file's truncation keeping the start gives the same ids when it cuts and a start of them when
// it does not; the post-processor puts a fixed run of special tokens before the ids and padding
// at the right goes after them. With at least `max_ids` ids (or every id) the first `max_ids`
// come out the same. Truncation that keeps the end and padding on the left depend on the whole
// length, so then every word is encoded.
error::AppResult<Encoding> Tokenizer::encode_head(std::string_view text, std::size_t max_ids) const {
  const TokenizerParts& p = *parts_;
  const bool needs_whole = (p.truncation && p.truncation->keep_end) || (p.padding && p.padding->pad_left);
  auto ids = model_ids(p, text, needs_whole ? SIZE_MAX : max_ids);
  if (!ids) return error::err(std::move(ids).error());
  Encoding encoding = finish(p, std::move(ids).value(), true);
  for (auto* values : {&encoding.ids, &encoding.type_ids, &encoding.attention_mask}) {
    if (values->size() > max_ids) values->resize(max_ids);
  }
  return encoding;
}

error::AppResult<EncodedBatch> Tokenizer::encode_batch(const std::vector<std::string>& texts,
                                                       std::size_t max_len) const {
  std::vector<Encoding> encodings;
  encodings.reserve(texts.size());
  EncodedBatch batch;
  batch.rows = texts.size();
  for (const auto& text : texts) {
    auto encoding = encode(text, true);
    if (!encoding) return error::err(encoding.error());
    Encoding& e = encoding.value();
    const std::size_t keep = std::min(e.ids.size(), max_len);
    e.ids.resize(keep);
    e.type_ids.resize(keep);
    e.attention_mask.resize(keep);
    batch.seq = std::max(batch.seq, keep);
    encodings.push_back(std::move(e));
  }
  const std::size_t cells = batch.rows * batch.seq;
  batch.ids.assign(cells, 0);
  batch.attention_mask.assign(cells, 0);
  batch.type_ids.assign(cells, 0);
  for (std::size_t r = 0; r < encodings.size(); ++r) {
    const Encoding& e = encodings[r];
    std::copy(e.ids.begin(), e.ids.end(), batch.ids.begin() + static_cast<std::ptrdiff_t>(r * batch.seq));
    std::copy(e.attention_mask.begin(), e.attention_mask.end(),
              batch.attention_mask.begin() + static_cast<std::ptrdiff_t>(r * batch.seq));
    std::copy(e.type_ids.begin(), e.type_ids.end(),
              batch.type_ids.begin() + static_cast<std::ptrdiff_t>(r * batch.seq));
  }
  return batch;
}

std::optional<std::uint32_t> Tokenizer::token_to_id(std::string_view token) const {
  if (auto id = parts_->added.token_to_id(token)) return id;
  return parts_->model.token_to_id(token);
}

std::size_t Tokenizer::vocab_size() const { return parts_->model.vocab_size(); }

}  // namespace vector_index
