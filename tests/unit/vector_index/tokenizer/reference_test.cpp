// Our tokenizer against SentencePiece: the generated tokenizer.json must give exactly the ids that
// SentencePiece gave the same texts (scripts/make-test-models writes both at build time).

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vector_index/tokenizer.h"

namespace {

// Compares the tokenizer, loaded from the generated tokenizer.json, with a table of texts and the
// ids expected for them. One test encodes the texts singly and another as a batch of 512 columns.
// The other two look at the generated data itself, so that a thin table or a stub file cannot let
// the comparisons pass without testing much.
const std::filesystem::path kModels = SORVANTA_TEST_MODELS_DIR;

// A missing or malformed table makes parse throw, which fails the calling test.
nlohmann::json read_reference() {
  std::ifstream in(kModels / "tokenizer_reference.json");
  return nlohmann::json::parse(in);
}

TEST(TokenizerReference, GivesSentencePieceIdsForEveryReferenceText) {
  auto tokenizer = vector_index::Tokenizer::from_file(kModels / "tokenizer.json", platform::host_file_system());
  ASSERT_TRUE(tokenizer) << tokenizer.error().to_string();
  const nlohmann::json reference = read_reference();
  // An empty table would let the loop below pass without a single comparison.
  ASSERT_GE(reference.at("cases").size(), 20U);
  for (const auto& item : reference.at("cases")) {
    SCOPED_TRACE(item.at("name").get<std::string>());
    auto encoding = tokenizer->encode(item.at("text").get<std::string>(), true);
    ASSERT_TRUE(encoding) << encoding.error().to_string();
    EXPECT_EQ(encoding->ids, item.at("ids").get<std::vector<std::uint32_t>>());
    // A mask of all ones also shows that the generated file adds no padding.
    EXPECT_EQ(encoding->attention_mask, std::vector<std::uint32_t>(encoding->ids.size(), 1));
    EXPECT_EQ(encoding->type_ids, std::vector<std::uint32_t>(encoding->ids.size(), 0));
  }
}

// Needs the unknown id 3 somewhere, and a text of more than 512 ids so that the batch test really
// cuts a row.
TEST(TokenizerReference, TableCoversUnknownsAndLongTexts) {
  const nlohmann::json reference = read_reference();
  bool has_unknown = false;
  std::size_t longest = 0;
  for (const auto& item : reference.at("cases")) {
    const auto ids = item.at("ids").get<std::vector<std::uint32_t>>();
    has_unknown = has_unknown || std::find(ids.begin(), ids.end(), 3U) != ids.end();
    longest = std::max(longest, ids.size());
  }
  EXPECT_TRUE(has_unknown);
  EXPECT_GT(longest, 512U);
}

// The floors are 100 KiB and 10 MiB.
TEST(TokenizerReference, GeneratedFilesPassTheModelSizeFloors) {
  EXPECT_GE(std::filesystem::file_size(kModels / "tokenizer.json"), 102'400U);
  EXPECT_GE(std::filesystem::file_size(kModels / "model.onnx"), 10'485'760U);
}

TEST(TokenizerReference, BatchOfReferenceTextsMatchesSingleEncodings) {
  auto tokenizer = vector_index::Tokenizer::from_file(kModels / "tokenizer.json", platform::host_file_system());
  ASSERT_TRUE(tokenizer);
  const nlohmann::json reference = read_reference();
  std::vector<std::string> texts;
  for (const auto& item : reference.at("cases")) texts.push_back(item.at("text").get<std::string>());

  auto batch = tokenizer->encode_batch(texts, 512);
  ASSERT_TRUE(batch) << batch.error().to_string();
  ASSERT_EQ(batch->rows, texts.size());
  EXPECT_EQ(batch->seq, 512U);
  for (std::size_t r = 0; r < texts.size(); ++r) {
    SCOPED_TRACE(texts[r].substr(0, 40));
    auto expected = reference.at("cases")[r].at("ids").get<std::vector<std::int64_t>>();
    // The batch cuts the finished list of ids, so a long text loses its closing token and a plain
    // resize gives the expected row.
    if (expected.size() > 512) expected.resize(512);
    // Rows lie one after another, so row 3 starts at 3 times 512, or 1536.
    const auto row = batch->ids.begin() + static_cast<std::ptrdiff_t>(r * batch->seq);
    EXPECT_EQ(std::vector<std::int64_t>(row, row + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // What follows the text's ids must be zero to the end of the row; for a cut row this range is
    // empty and the check holds.
    EXPECT_TRUE(std::all_of(row + static_cast<std::ptrdiff_t>(expected.size()), row + 512,
                            [](std::int64_t id) { return id == 0; }));
  }
}

}  // namespace
