// tokenizer.json files made to hurt: nesting that would overflow the stack, sizes that would
// take gigabytes, patterns that would take minutes. Each is refused (or its text fails) with a
// message, quickly and without a crash.

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/small_tokenizer.h"
#include "support/temp_home.h"
#include "vector_index/tokenizer.h"

namespace {

using error::AppError;
using nlohmann::json;
using vector_index::Tokenizer;

// Feeds the tokenizer inputs that are costly out of proportion to their size and checks that each
// is turned down with a particular message. The first table builds its texts on demand and expects
// Tokenizer::from_json_text to fail, and a second test does the same through from_file with a
// large file on disk. The last table goes one step further: its files load, and encode must fail
// on a chosen text while the same tokenizer still encodes a short one. The cases start from the
// small valid tokenizer, except for the disk file, and the helpers splice in raw JSON where the
// nesting is too deep to build as a json value.
constexpr int kDeep = 200'000;

// Reserves the exact final size first, so texts of several megabytes grow without reallocation.
// `times` must not be negative: the cast would turn it into a huge size.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The small tokenizer with the value at `pointer` replaced by raw JSON text (which may nest far
// deeper than a json value could be built or dumped).
std::string with_raw(const std::string& pointer, const std::string& raw) {
  json spec = testsupport::small_tokenizer_json();
  // The marker is stored as a JSON string, so the dump shows it in quotes. Replacing 9 characters
  // (7 of the marker and 2 quotes) makes `raw` a JSON value of its own and not the inside of a
  // string. The marker must not occur earlier in the file, as the first match is replaced.
  spec[json::json_pointer(pointer)] = "@@RAW@@";
  std::string text = spec.dump();
  text.replace(text.find("\"@@RAW@@\""), 9, raw);
  return text;
}

// One round opens an object and a list, so kDeep rounds give 400,000 JSON levels around `leaf`.
// The closing "]}" must be repeated as often as the opening part, or the text would be malformed
// instead of merely deep.
std::string nested_sequence(const char* list_key, const char* leaf) {
  return repeated(std::string(R"({"type":"Sequence",")") + list_key + R"(":[)", kDeep) + leaf + repeated("]}", kDeep);
}

// `text` is a function so that a large input exists only while its own case runs, not for the
// whole table at once.
struct Hostile {
  const char* name;
  std::function<std::string()> text;
  const char* message;  // part of the error text
};

// The messages tell which bound stopped the file, so an input must stay under the others. Five
// million zeros with commas, for instance, take about 10 MB, well below the 64 MiB limit, and so
// reach the limit on the number of values.
TEST(TokenizerHostileFiles, AreRefusedWithAMessageInsteadOfACrash) {
  const std::vector<Hostile> cases = {
      {"normalizer Sequence nested 200,000 deep",
       [] { return with_raw("/normalizer", nested_sequence("normalizers", R"({"type":"Lowercase"})")); },
       "nests JSON more than 64 levels deep"},
      {"pre-tokenizer Sequence nested 200,000 deep",
       [] {
         return with_raw("/pre_tokenizer",
                         nested_sequence("pretokenizers", R"({"type":"Metaspace","replacement":"_"})"));
       },
       "nests JSON more than 64 levels deep"},
      {"unk_id nested 200,000 deep",
       [] { return with_raw("/model/unk_id", repeated("[", kDeep) + "3" + repeated("]", kDeep)); },
       "nests JSON more than 64 levels deep"},
      {"template piece nested 200,000 deep",
       [] { return with_raw("/post_processor/single/0", repeated(R"({"X":)", kDeep) + "1" + repeated("}", kDeep)); },
       "nests JSON more than 64 levels deep"},
      {"normalizer Sequence nested 20 deep (within the JSON bound)",
       [] {
         // Twenty sequences make 40 JSON levels, and the outer object and the Lowercase object
         // bring that to 42. This is under 64, so the refusal has to come from the limit on nested
         // sequences.
         std::string deep;
         for (int i = 0; i < 20; ++i) deep += R"({"type":"Sequence","normalizers":[)";
         deep += R"({"type":"Lowercase"})";
         for (int i = 0; i < 20; ++i) deep += "]}";
         return with_raw("/normalizer", deep);
       },
       "normalizer Sequence nested more than 8 deep"},
      {"pre-tokenizer Sequence of 100,000 steps",
       [] {
         std::string steps = repeated(R"({"type":"Metaspace","replacement":"_"},)", 100'000);
         // Drops the comma after the last step; with it the list would be a syntax error and the
         // component limit would not be what fails.
         steps.pop_back();
         return with_raw("/pre_tokenizer", R"({"type":"Sequence","pretokenizers":[)" + steps + "]}");
       },
       "pre-tokenizer has more than 64 components"},
      {"pad_to_multiple_of of 2e15",
       [] {
         json spec = testsupport::small_tokenizer_json();
         spec["padding"] = {{"strategy", "BatchLongest"}, {"pad_to_multiple_of", 2'000'000'000'000'000ULL}};
         return spec.dump();
       },
       "padding: pads to more than 65536 tokens"},
      {"fixed padding of 2e15",
       [] {
         json spec = testsupport::small_tokenizer_json();
         spec["padding"] = {{"strategy", {{"Fixed", 2'000'000'000'000'000ULL}}}};
         return spec.dump();
       },
       "padding: pads to more than 65536 tokens"},
      {"an added token of 300,000 characters under a slow Replace regex",
       [] {
         json spec = testsupport::small_tokenizer_json();
         // With no "b" in the text, a search that scans to the end from each of 300,000 positions
         // takes about 45 billion steps. The length limit has to refuse the token before the
         // normalizer runs on it.
         spec["normalizer"]["normalizers"][0]["pattern"]["Regex"] = "a+b";
         spec["added_tokens"].push_back({{"id", 13}, {"content", std::string(300'000, 'a')}, {"normalized", true}});
         return spec.dump();
       },
       "added token 13 is longer than 1024 bytes"},
      {"a Replace content of 1 MB",
       [] {
         json spec = testsupport::small_tokenizer_json();
         spec["normalizer"]["normalizers"][0]["content"] = std::string(1 << 20, 'x');
         return spec.dump();
       },
       "\"content\" is longer than 256 bytes"},
      {"a file past 64 MiB",
       [] {
         json spec = testsupport::small_tokenizer_json();
         // This one value is already a byte longer than 67,108,864, so the file is over the limit
         // whatever else it holds.
         spec["version"] = std::string((64u << 20) + 1, 'v');
         return spec.dump();
       },
       "more than the 67108864 a tokenizer may have"},
      {"five million small values", [] { return with_raw("/version", "[" + repeated("0,", 5'000'000) + "0]"); },
       "has more than 4000000 JSON values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tokenizer = Tokenizer::from_json_text(c.text());
    // Must be fatal, because the checks below read error(), which a loaded tokenizer does not
    // have.
    ASSERT_FALSE(tokenizer);
    EXPECT_EQ(tokenizer.error().kind(), AppError::Kind::Parse);
    EXPECT_NE(tokenizer.error().to_string().find(c.message), std::string::npos) << tokenizer.error().to_string();
  }
}

TEST(TokenizerHostileFiles, AFileOnDiskPastTheBoundIsRefusedWithoutReadingItAll) {
  testsupport::TempDir dir;
  const auto path = dir.path() / "tokenizer.json";
  {
    // The inner block closes the stream, so all bytes are flushed before from_file opens the path.
    std::ofstream out(path, std::ios::binary);
    out << R"({"version":")";
    const std::string block(1 << 20, 'v');
    // 65 blocks of 1 MiB are 68,157,440 bytes, just over the limit, written from one block so the
    // test itself needs little memory.
    for (int i = 0; i < 65; ++i) out << block;
    out << R"("})";
  }
  auto tokenizer = Tokenizer::from_file(path, platform::host_file_system());
  ASSERT_FALSE(tokenizer);
  EXPECT_NE(tokenizer.error().to_string().find("more than the 67108864 a tokenizer may have"), std::string::npos)
      << tokenizer.error().to_string();
}

// Patterns and replacements that stay within their bounds but blow up on a given text: the
// text fails to encode; the tokenizer stays usable.
TEST(TokenizerHostileFiles, TextsThatWouldTakeTooLongOrGrowTooMuchFailToEncode) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a regex that backtracks without end",
       [](json& j) { j["normalizer"]["normalizers"][0]["pattern"]["Regex"] = "(a|aa|aaa)+c"; },
       std::string(20'000, 'a'), "the pattern needs too much work on this text"},
      {"an empty match replaced by 256 bytes at every character",
       [](json& j) {
         // Some 10,000 matches of 256 bytes each turn 10 KB into about 2.5 MB. 256 bytes is the
         // longest content that still loads.
         j["normalizer"]["normalizers"][0]["pattern"]["Regex"] = "";
         j["normalizer"]["normalizers"][0]["content"] = std::string(256, 'x');
       },
       std::string(10'000, 'a'), "normalized text grows past"},
      {"a chain of replacements that doubles the text each time",
       [](json& j) {
         j["normalizer"]["normalizers"] = json::array();
         // The text goes from 1 to 2 to 4 characters and so on; 40 doublings would end at about
         // 1.1 trillion.
         for (int i = 0; i < 40; ++i) {
           j["normalizer"]["normalizers"].push_back(
               {{"type", "Replace"}, {"pattern", {{"String", "a"}}}, {"content", "aa"}});
         }
       },
       "a", "normalized text grows past"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json spec = testsupport::small_tokenizer_json();
    c.change(spec);
    auto tokenizer = Tokenizer::from_json_text(spec.dump());
    // The file itself has to load, which pins the failure below on the text.
    ASSERT_TRUE(tokenizer) << tokenizer.error().to_string();
    auto encoded = tokenizer->encode(c.text, true);
    ASSERT_FALSE(encoded);
    EXPECT_NE(encoded.error().to_string().find(c.message), std::string::npos) << encoded.error().to_string();
    // "bc" holds no "a", so neither the backtracking nor the doubling starts, and a failed encode
    // must not have spoiled the tokenizer for it.
    EXPECT_TRUE(tokenizer->encode("bc", true));
  }
}

}  // namespace
