// The tokenizer's stages on a small hand-made vocabulary: segmentation, unknown characters, added
// tokens, the file's truncation and padding, and batches.

#include <gtest/gtest.h>

#include "support/small_tokenizer.h"
#include "vector_index/tokenizer.h"

namespace {

using vector_index::Tokenizer;
using Ids = std::vector<std::uint32_t>;

// Runs small texts through the whole tokenizer and compares the exact ids, so a change in any
// stage shows up as a different list. A test takes the small tokenizer's JSON, edits the part it
// is about, and passes it to this helper, which dumps and loads it; ids_of or a direct encode call
// then gives the result. Later tests hold encode_head and encode_batch against what encode gives
// or would give. In the expected lists 0 and 2 are the start and end tokens, 3 is the unknown id
// and 4 is the lone word prefix.
Tokenizer load(const nlohmann::json& spec) {
  auto tokenizer = Tokenizer::from_json_text(spec.dump());
  EXPECT_TRUE(tokenizer) << tokenizer.error().to_string();
  return std::move(tokenizer).value();
}

// Reports a failed encode without stopping, since a fatal assertion needs a function that returns
// void, and then returns no ids so that the error is not dereferenced.
Ids ids_of(const Tokenizer& tokenizer, const std::string& text, bool add_special_tokens = true) {
  auto encoding = tokenizer.encode(text, add_special_tokens);
  EXPECT_TRUE(encoding) << encoding.error().to_string();
  return encoding ? encoding->ids : Ids{};
}

struct Case {
  const char* name;
  std::string text;
  Ids ids;
};

// In the first case "ab" becomes 4 and 9 although the vocabulary has the whole prefixed word as id
// 8: the pieces are chosen by the best total score, not by length. Neighbouring unknown characters
// merge into a single 3, but not across a word boundary.
TEST(TokenizerPipeline, EncodesTextsOfTheSmallVocabulary) {
  const Tokenizer tokenizer = load(testsupport::small_tokenizer_json());
  // The malformed text is joined from two literals because "b" is a hex digit and would be read as
  // part of the escape.
  const std::vector<Case> cases = {
      {"best path beats longest piece", "ab", {0, 4, 9, 2}},
      {"words split at spaces", "ab c", {0, 4, 9, 11, 2}},
      {"run of spaces collapses", "ab     c", {0, 4, 9, 11, 2}},
      {"leading spaces need no second prefix", "   c", {0, 11, 2}},
      {"trailing space stays a lone piece", "c ", {0, 11, 4, 2}},
      {"run of unknown characters is one unknown id", "a\u2603\u2603\u00e9b", {0, 7, 3, 6, 2}},
      {"unknown characters in separate words stay separate", "\u2603 \u2603", {0, 4, 3, 4, 3, 2}},
      {"special tokens in the text keep their ids", "a</s>c", {0, 7, 2, 11, 2}},
      {"mask swallows the whitespace before it", "a   <mask>", {0, 7, 12, 2}},
      {"empty text", "", {0, 2}},
      {"malformed UTF-8 is one unknown character", std::string("a\xff") + "b", {0, 7, 3, 6, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids_of(tokenizer, c.text), c.ids);
  }
}

// Both end tokens go, so an empty text gives no ids at all.
TEST(TokenizerPipeline, WithoutSpecialTokensOnlyTheTextsIds) {
  const Tokenizer tokenizer = load(testsupport::small_tokenizer_json());
  EXPECT_EQ(ids_of(tokenizer, "ab c", false), (Ids{4, 9, 11}));
  EXPECT_EQ(ids_of(tokenizer, "", false), Ids{});
}

// "always" and "first" agree here because the text is a single word. Without the prefix only 9 is
// left, and the older field add_prefix_space set to false gives the same as "never".
TEST(TokenizerPipeline, PrependSchemeDecidesThePrefix) {
  const std::vector<std::pair<nlohmann::json, Ids>> cases = {
      {{{"prepend_scheme", "always"}}, {0, 4, 9, 2}},
      {{{"prepend_scheme", "first"}}, {0, 4, 9, 2}},
      {{{"prepend_scheme", "never"}}, {0, 9, 2}},
      {{{"add_prefix_space", false}}, {0, 9, 2}},
  };
  for (const auto& [fields, expected] : cases) {
    SCOPED_TRACE(fields.dump());
    auto spec = testsupport::small_tokenizer_json();
    // The base file's own add_prefix_space is removed first, so the field merged in on the next
    // line is the one that decides.
    spec["pre_tokenizer"].erase("add_prefix_space");
    spec["pre_tokenizer"].update(fields);
    EXPECT_EQ(ids_of(load(spec), "ab"), expected);
  }
}

// A missing unk_id is accepted at load, and known text still encodes. The error appears only when
// a character needs the id.
TEST(TokenizerPipeline, MissingUnknownIdFailsOnlyOnUnknownCharacters) {
  auto spec = testsupport::small_tokenizer_json();
  spec["model"].erase("unk_id");
  const Tokenizer tokenizer = load(spec);
  EXPECT_EQ(ids_of(tokenizer, "ab"), (Ids{0, 4, 9, 2}));
  auto encoding = tokenizer.encode("a\u2603", true);
  ASSERT_FALSE(encoding);
  EXPECT_NE(encoding.error().to_string().find("unknown id"), std::string::npos);
}

// Untruncated, the text gives 0 4 9 11 11 2. max_length counts the two end tokens, so a limit of 4
// leaves room for two ids of the text: Right keeps 4 9 and Left keeps 11 11. A limit of 2 leaves
// just the end tokens, and 50 changes nothing.
TEST(TokenizerPipeline, AppliesTheFilesTruncation) {
  const std::vector<std::pair<nlohmann::json, Ids>> cases = {
      {{{"max_length", 4}, {"strategy", "LongestFirst"}, {"stride", 0}, {"direction", "Right"}}, {0, 4, 9, 2}},
      {{{"max_length", 4}, {"strategy", "LongestFirst"}, {"stride", 0}, {"direction", "Left"}}, {0, 11, 11, 2}},
      {{{"max_length", 2}, {"strategy", "OnlyFirst"}, {"stride", 0}, {"direction", "Right"}}, {0, 2}},
      {{{"max_length", 50}, {"strategy", "LongestFirst"}, {"stride", 0}, {"direction", "Right"}}, {0, 4, 9, 11, 11, 2}},
  };
  for (const auto& [truncation, expected] : cases) {
    SCOPED_TRACE(truncation.dump());
    auto spec = testsupport::small_tokenizer_json();
    spec["truncation"] = truncation;
    EXPECT_EQ(ids_of(load(spec), "ab c c"), expected);
  }
}

// "ab" gives four ids. Fixed 6 adds two, a multiple of 8 rounds up to eight, and BatchLongest
// alone adds none because a single text is its own longest. Fixed 2 shows that padding does not
// shorten. The mask is 0 exactly where padding was added.
TEST(TokenizerPipeline, AppliesTheFilesPadding) {
  struct PadCase {
    nlohmann::json padding;
    Ids ids;
    Ids mask;
  };
  // `strategy` is either a string or an object such as {"Fixed": 6}, and nullptr becomes JSON
  // null, so both parameters have to be json values.
  const auto padding = [](nlohmann::json strategy, const char* direction, nlohmann::json multiple) {
    return nlohmann::json{{"strategy", strategy}, {"direction", direction}, {"pad_to_multiple_of", multiple},
                          {"pad_id", 1},          {"pad_type_id", 0},       {"pad_token", "<pad>"}};
  };
  const std::vector<PadCase> cases = {
      {padding({{"Fixed", 6}}, "Right", nullptr), {0, 4, 9, 2, 1, 1}, {1, 1, 1, 1, 0, 0}},
      {padding({{"Fixed", 6}}, "Left", nullptr), {1, 1, 0, 4, 9, 2}, {0, 0, 1, 1, 1, 1}},
      {padding("BatchLongest", "Right", 8), {0, 4, 9, 2, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 0, 0, 0}},
      {padding("BatchLongest", "Right", nullptr), {0, 4, 9, 2}, {1, 1, 1, 1}},
      {padding({{"Fixed", 2}}, "Right", nullptr), {0, 4, 9, 2}, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.padding.dump());
    auto spec = testsupport::small_tokenizer_json();
    spec["padding"] = c.padding;
    auto encoding = load(spec).encode("ab", true);
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->ids, c.ids);
    EXPECT_EQ(encoding->attention_mask, c.mask);
    EXPECT_EQ(encoding->type_ids.size(), c.ids.size());
  }
}

// Under every truncation and padding of the file, the head is the start of the whole encoding.
TEST(TokenizerPipeline, HeadIsTheStartOfTheWholeEncoding) {
  // Left padding is the hard case, as it puts the fill in front. With Fixed 12, "ab" starts with
  // eight pad ids, so a head of 5 is all padding, and encode_head has to know how long the text is
  // before it can give the first id.
  const nlohmann::json settings[] = {
      nlohmann::json::object(),
      {{"truncation", {{"max_length", 4}, {"strategy", "LongestFirst"}, {"stride", 0}, {"direction", "Right"}}}},
      {{"truncation", {{"max_length", 4}, {"strategy", "LongestFirst"}, {"stride", 0}, {"direction", "Left"}}}},
      {{"padding",
        {{"strategy", {{"Fixed", 12}}},
         {"direction", "Left"},
         {"pad_to_multiple_of", nullptr},
         {"pad_id", 1},
         {"pad_type_id", 0},
         {"pad_token", "<pad>"}}}},
      {{"padding",
        {{"strategy", "BatchLongest"},
         {"direction", "Right"},
         {"pad_to_multiple_of", 8},
         {"pad_id", 1},
         {"pad_type_id", 0},
         {"pad_token", "<pad>"}}}},
  };
  for (const auto& setting : settings) {
    auto spec = testsupport::small_tokenizer_json();
    // Replaces whole top-level keys, so the empty object leaves the file as it was.
    spec.update(setting);
    const Tokenizer tokenizer = load(spec);
    for (const std::string text : {"ab c c c c ab", "a</s>c   c <mask> c", "", "ab"}) {
      const auto whole = tokenizer.encode(text, true);
      ASSERT_TRUE(whole);
      // 1, 3 and 5 cut at or inside the text, while 100 is more than the longest encoding here (16
      // ids) and must return all of it. The variable is a std::size_t because std::min below needs
      // two arguments of one type.
      for (const std::size_t max_ids : {1, 3, 5, 100}) {
        SCOPED_TRACE(setting.dump() + " " + text + " " + std::to_string(max_ids));
        const auto head = tokenizer.encode_head(text, max_ids);
        ASSERT_TRUE(head) << head.error().to_string();
        const auto start = [&](const Ids& values) {
          return Ids(values.begin(), values.begin() + std::min(values.size(), max_ids));
        };
        EXPECT_EQ(head->ids, start(whole->ids));
        EXPECT_EQ(head->type_ids, start(whole->type_ids));
        EXPECT_EQ(head->attention_mask, start(whole->attention_mask));
      }
    }
  }
}

// Without an unknown id a character the vocabulary lacks fails its word: past the head it is
// never reached, unless the file's truncation keeps the end and needs every word.
TEST(TokenizerPipeline, HeadLeavesTheWordsAfterItUnencoded) {
  auto spec = testsupport::small_tokenizer_json();
  spec["model"].erase("unk_id");
  const std::string text = "ab c c \u2603";
  EXPECT_FALSE(load(spec).encode(text, true));
  // The first four ids come from "ab" and the first "c", so the snowman is not reached. With a
  // limit of 50 it is, and the call fails like encode.
  const auto head = load(spec).encode_head(text, 4);
  ASSERT_TRUE(head) << head.error().to_string();
  EXPECT_EQ(head->ids, (Ids{0, 4, 9, 11}));
  EXPECT_FALSE(load(spec).encode_head(text, 50));
  // Keeping the last ids means the end of the text must be encoded first, so even a head of 4 now
  // runs into the snowman.
  spec["truncation"] = {{"max_length", 4}, {"strategy", "LongestFirst"}, {"stride", 0}, {"direction", "Left"}};
  EXPECT_FALSE(load(spec).encode_head(text, 4));
}

// The first text has seven ids and is cut to five after the end tokens were added, so it loses its
// closing 2. Short rows are filled with 0, which is also the start token's id, so only the mask
// tells padding from content. The arrays hold one row after another, 3 times 5 values.
TEST(TokenizerPipeline, BatchCutsAndPadsWithZeros) {
  const Tokenizer tokenizer = load(testsupport::small_tokenizer_json());
  auto batch = tokenizer.encode_batch({"ab c c c", "c", ""}, 5);
  ASSERT_TRUE(batch) << batch.error().to_string();
  EXPECT_EQ(batch->rows, 3U);
  EXPECT_EQ(batch->seq, 5U);
  EXPECT_EQ(batch->ids, (std::vector<std::int64_t>{0, 4, 9, 11, 11,  //
                                                   0, 11, 2, 0, 0,   //
                                                   0, 2, 0, 0, 0}));
  EXPECT_EQ(batch->attention_mask, (std::vector<std::int64_t>{1, 1, 1, 1, 1,  //
                                                              1, 1, 1, 0, 0,  //
                                                              1, 1, 0, 0, 0}));
  EXPECT_EQ(batch->type_ids, std::vector<std::int64_t>(15, 0));
}

TEST(TokenizerPipeline, EmptyBatchHasNoRows) {
  auto batch = load(testsupport::small_tokenizer_json()).encode_batch({}, 512);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->rows, 0U);
  EXPECT_TRUE(batch->ids.empty());
}

// The case's normalizer replaces the file's whole one, so no other step can account for the
// result. In the first case "axb" becomes "acb", hence 7 10 6.
TEST(TokenizerPipeline, OtherNormalizersOfTheFormat) {
  const std::vector<std::tuple<nlohmann::json, std::string, Ids>> cases = {
      {{{"type", "Replace"}, {"pattern", {{"String", "x"}}}, {"content", "c"}}, "axb", {0, 7, 10, 6, 2}},
      {{{"type", "NFKC"}}, "\uff41\uff42", {0, 4, 9, 2}},  // full-width letters
      {{{"type", "Lowercase"}}, "AB", {0, 4, 9, 2}},
      {{{"type", "Strip"}, {"strip_left", true}, {"strip_right", true}}, "  ab  ", {0, 4, 9, 2}},
      {{{"type", "Sequence"}, {"normalizers", {{{"type", "NFKD"}}, {{"type", "NFC"}}}}}, "\uff41b", {0, 4, 9, 2}},
  };
  for (const auto& [normalizer, text, expected] : cases) {
    SCOPED_TRACE(normalizer.dump());
    auto spec = testsupport::small_tokenizer_json();
    spec["normalizer"] = normalizer;
    EXPECT_EQ(ids_of(load(spec), text), expected);
  }
}

TEST(TokenizerPipeline, RobertaProcessingAddsClsAndSep) {
  auto spec = testsupport::small_tokenizer_json();
  // The inner {"</s>", 2} stays a list of token and id, as its elements are not pairs themselves,
  // whereas the outer braces make an object.
  spec["post_processor"] = {{"type", "RobertaProcessing"},
                            {"sep", {"</s>", 2}},
                            {"cls", {"<s>", 0}},
                            {"trim_offsets", true},
                            {"add_prefix_space", true}};
  EXPECT_EQ(ids_of(load(spec), "c"), (Ids{0, 11, 2}));
}

TEST(TokenizerPipeline, TokenLookupSeesAddedTokensAndPieces) {
  const Tokenizer tokenizer = load(testsupport::small_tokenizer_json());
  EXPECT_EQ(tokenizer.token_to_id("<mask>"), 12U);
  EXPECT_EQ(tokenizer.token_to_id("\u2581ab"), 8U);
  EXPECT_EQ(tokenizer.token_to_id("zzz"), std::nullopt);
  EXPECT_EQ(tokenizer.vocab_size(), 13U);
}

}  // namespace
