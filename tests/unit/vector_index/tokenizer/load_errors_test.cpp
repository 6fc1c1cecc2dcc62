// tokenizer.json files that must not load: unknown components, malformed fields, damaged files.
// Each fails with an error value whose text names the problem; none crashes.

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "support/small_tokenizer.h"
#include "support/temp_home.h"
#include "vector_index/tokenizer.h"

namespace {

using error::AppError;
using nlohmann::json;
using vector_index::Tokenizer;

// Checks that files which are not valid tokenizers come back as error values of the right kind. A
// table of small edits, each applied to a fresh copy of the valid small tokenizer, is dumped,
// loaded and matched against part of the error text, and a separate test loads the unedited copy
// as the control. The later tests use the generated model file instead: cut short, replaced by
// other content, missing, or with its charsmap overwritten. That last one is the exception, since
// those files must load and encode.
struct BadFile {
  const char* name;
  std::function<void(json&)> change;
  const char* message;  // part of the error text
};

// A case makes one edit, so the expected message can be tied to it. When adding a case, keep the
// rest of the file valid, or another check may answer first.
TEST(TokenizerLoadErrors, RejectsWhatItDoesNotKnowWithAClearMessage) {
  const std::vector<BadFile> cases = {
      {"unknown normalizer",
       [](json& j) {
         // A braced list of pairs whose first elements are strings becomes a JSON object, so this
         // replaces the whole normalizer with {"type": "BertNormalizer"}.
         j["normalizer"] = {{"type", "BertNormalizer"}};
       },
       "unsupported normalizer type \"BertNormalizer\""},
      {"unknown normalizer inside a sequence",
       [](json& j) {
         // Appended after the valid steps, so the loader has to check the members of a sequence
         // too and not just the outer type.
         j["normalizer"]["normalizers"].push_back({{"type", "StripAccents"}});
       },
       "unsupported normalizer type \"StripAccents\""},
      {"unknown pre-tokenizer",
       [](json& j) {
         j["pre_tokenizer"] = {{"type", "ByteLevel"}};
       },
       "unsupported pre-tokenizer type \"ByteLevel\""},
      {"unknown model", [](json& j) { j["model"]["type"] = "BPE"; }, "unsupported model type \"BPE\""},
      {"unknown post-processor",
       [](json& j) {
         j["post_processor"] = {{"type", "ByteLevel"}};
       },
       "unsupported post-processor type \"ByteLevel\""},
      {"unknown decoder",
       [](json& j) {
         j["decoder"] = {{"type", "WordPiece"}};
       },
       "unsupported decoder type \"WordPiece\""},
      {"byte fallback", [](json& j) { j["model"]["byte_fallback"] = true; }, "byte_fallback is not supported"},
      {"normalizer without type", [](json& j) { j["normalizer"] = json::object(); }, "missing string field \"type\""},
      {"model missing", [](json& j) { j.erase("model"); }, "missing \"model\""},
      {"empty vocabulary", [](json& j) { j["model"]["vocab"] = json::array(); }, "missing or empty \"vocab\""},
      {"vocabulary entry not a pair", [](json& j) { j["model"]["vocab"][5] = "a"; }, "vocab entry 5"},
      {"unknown id outside the vocabulary", [](json& j) { j["model"]["unk_id"] = 99; }, "unk_id 99"},
      {"bad regex", [](json& j) { j["normalizer"]["normalizers"][0]["pattern"]["Regex"] = "(a"; },
       "invalid regex pattern \"(a\""},
      {"pattern of neither kind",
       [](json& j) {
         j["normalizer"]["normalizers"][0]["pattern"] = {{"Glob", "*"}};
       },
       "neither \"String\" nor \"Regex\""},
      {"charsmap not Base64",
       [](json& j) {
         // The space and the "!" are outside the Base64 alphabet.
         j["normalizer"] = {{"type", "Precompiled"}, {"precompiled_charsmap", "not base64!"}};
       },
       "not valid Base64"},
      {"charsmap with bits set after its last byte",
       [](json& j) {
         // Eleven characters before the "=" carry 66 bits, but eight bytes use only 64, so the
         // last two bits must be zero. The next case differs from this one in just the character
         // before the "=".
         j["normalizer"] = {{"type", "Precompiled"}, {"precompiled_charsmap", "/////wAAAAB="}};
       },
       "not valid Base64"},
      {"charsmap with a trie larger than the blob",
       [](json& j) {
         // Passes the Base64 check and so gets as far as the comparison of the trie size with the
         // blob.
         j["normalizer"] = {{"type", "Precompiled"}, {"precompiled_charsmap", "/////wAAAAA="}};
       },
       "invalid trie size"},
      {"template naming an undefined special token",
       [](json& j) { j["post_processor"]["single"][0]["SpecialToken"]["id"] = "<cls>"; },
       "special token \"<cls>\" has no ids"},
      {"template with a second sequence", [](json& j) { j["post_processor"]["single"][1]["Sequence"]["id"] = "B"; },
       "names sequence B"},
      {"unknown prepend scheme", [](json& j) { j["pre_tokenizer"]["prepend_scheme"] = "sometimes"; },
       "unknown prepend_scheme"},
      {"replacement of two characters", [](json& j) { j["pre_tokenizer"]["replacement"] = "__"; },
       "replacement must be one character"},
      {"unknown truncation strategy",
       [](json& j) {
         j["truncation"] = {{"max_length", 8}, {"strategy", "OnlySecond"}, {"direction", "Right"}};
       },
       "unsupported strategy \"OnlySecond\""},
      {"unknown padding direction",
       [](json& j) {
         j["padding"] = {{"strategy", "BatchLongest"}, {"direction", "Up"}, {"pad_id", 1}};
       },
       "unknown direction \"Up\""},
      {"added token without content", [](json& j) { j["added_tokens"][0].erase("content"); },
       "missing string field \"content\""},
      {"added tokens not a list",
       [](json& j) {
         // Becomes an object, not a list holding one pair, which is what the case needs; a list
         // would have to be built with json::array.
         j["added_tokens"] = {{"id", 1}};
       },
       "\"added_tokens\" is not a list"},
      {"flag of the wrong type", [](json& j) { j["added_tokens"][4]["lstrip"] = "yes"; },
       "field \"lstrip\" is not a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case so that edits do not add up.
    json spec = testsupport::small_tokenizer_json();
    c.change(spec);
    auto tokenizer = Tokenizer::from_json_text(spec.dump());
    ASSERT_FALSE(tokenizer);
    EXPECT_EQ(tokenizer.error().kind(), AppError::Kind::Parse);
    EXPECT_NE(tokenizer.error().to_string().find(c.message), std::string::npos) << tokenizer.error().to_string();
  }
}

// Without this control, a mistake in the shared small file could make the table above pass for the
// wrong reason.
TEST(TokenizerLoadErrors, TheUnchangedSmallFileLoads) {
  auto tokenizer = Tokenizer::from_json_text(testsupport::small_tokenizer_json().dump());
  EXPECT_TRUE(tokenizer) << tokenizer.error().to_string();
}

// Opened in binary mode so the bytes arrive unchanged. If the file cannot be opened the result is
// an empty string, not an error, so callers have to notice that themselves.
std::string generated_file() {
  std::ifstream in(std::filesystem::path(SORVANTA_TEST_MODELS_DIR) / "tokenizer.json", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(TokenizerLoadErrors, DamagedFilesFailAsParseErrors) {
  const std::string whole = generated_file();
  // Catches a missing or stub file, whose halves would fail to parse without proving anything.
  ASSERT_GT(whole.size(), 100'000U);
  // The second cut goes by the last "}" and not by the size, so a newline at the end of the file
  // cannot leave the JSON whole. The binary case passes its length of 5 because its first byte is
  // zero and would otherwise end the string at once.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"cut one byte short", whole.substr(0, whole.rfind('}'))},
      {"empty", ""},
      {"an HTML error page", "<html><body>404 Not Found</body></html>"},
      {"a JSON list", "[1, 2, 3]"},
      {"binary bytes", std::string("\x00\x01\xff\xfe\x7f", 5)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    auto tokenizer = Tokenizer::from_json_text(text);
    ASSERT_FALSE(tokenizer);
    EXPECT_EQ(tokenizer.error().kind(), AppError::Kind::Parse);
  }
}

// The new temporary directory holds no such file. The kind must be Io, unlike the Parse of damaged
// content, and the text must name the file.
TEST(TokenizerLoadErrors, MissingFileIsAnIoError) {
  testsupport::TempDir dir;
  auto tokenizer = Tokenizer::from_file(dir.path() / "tokenizer.json", platform::host_file_system());
  ASSERT_FALSE(tokenizer);
  EXPECT_EQ(tokenizer.error().kind(), AppError::Kind::Io);
  EXPECT_NE(tokenizer.error().to_string().find("tokenizer.json"), std::string::npos);
}

// A charsmap whose trie bytes are damaged still loads (its size is sound) but must never read out of
// bounds while normalizing.
TEST(TokenizerLoadErrors, DamagedCharsmapTrieNeverReadsOutOfBounds) {
  json spec = json::parse(generated_file());
  const std::string charsmap = spec["normalizer"]["normalizers"][0]["precompiled_charsmap"];
  // A fixed seed makes the damage the same on every run, so a failure can be repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 8; ++round) {
    // Starts from the intact charsmap again, so the rounds are independent.
    std::string damaged = charsmap;
    // Overwrite Base64 characters after the 4-byte size header (the first 8 characters).
    for (int i = 0; i < 2000; ++i) {
      // Leaves the first 8 and the last 4 characters alone: the size header stays sound and so
      // does any "=" padding. For 100 characters the positions run from 8 to 95.
      const std::size_t at = 8 + random() % (damaged.size() - 12);
      // Picks from the Base64 alphabet only, so the text still decodes and the damage reaches the
      // trie instead of being refused at load.
      damaged[at] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[random() % 64];
    }
    spec["normalizer"]["normalizers"][0]["precompiled_charsmap"] = damaged;
    auto tokenizer = Tokenizer::from_json_text(spec.dump());
    ASSERT_TRUE(tokenizer) << tokenizer.error().to_string();
    // Full-width forms, a ligature, combining marks and control characters make the normalizer
    // look up many different parts of the damaged trie. The ids may be anything; encoding just has
    // to succeed.
    for (const char* text :
         {"Ｆｕｌｌ　ｗｉｄｔｈ ﬁ ①", "日本語のテキスト", "e\u0301 \u00e9 Größe", "\x01\x02 tab\t"}) {
      EXPECT_TRUE(tokenizer->encode(text, true));
    }
  }
}

}  // namespace
