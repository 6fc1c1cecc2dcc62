// Cutting texts into chunks: limits in characters, the line walk, long lines, thinning.
#include <gtest/gtest.h>

#include <string>

#include "vector_index/chars.h"
#include "vector_index/chunking.h"

namespace {

using vector_index::chunk_text;
namespace chars = vector_index::chars;

std::string repeat(const std::string& piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// A line of `n` characters that names its number, so chunks can be told apart.
std::string numbered_line(std::size_t number, std::size_t n) {
  std::string head = "L" + std::to_string(number) + " ";
  return head + repeat("x", n - head.size());
}

TEST(ChunkText, ShortTextsAreOneTrimmedChunkOrNone) {
  struct Case {
    std::string text;
    std::vector<std::string> chunks;
  };
  const Case cases[] = {
      {"", {}},
      {" \n\t\u3000 ", {}},  // U+3000 is whitespace too
      {"  hello world \n", {"hello world"}},
      {"\u3000日本語のテキスト\u00a0", {"日本語のテキスト"}},
      {" " + repeat("a", 498) + " ", {repeat("a", 498)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(chunk_text(c.text), c.chunks);
  }
}

TEST(ChunkText, LimitsCountCharactersNotBytes) {
  // 500 three-byte characters (1,500 bytes) are still one chunk; 501 go through the line walk.
  const std::string five_hundred = repeat("語", 500);
  EXPECT_EQ(chunk_text(five_hundred), std::vector<std::string>{five_hundred});
  const auto walked = chunk_text(repeat("語", 501));
  ASSERT_EQ(walked.size(), 2u);  // one long line: pieces of 500 and 1
  EXPECT_EQ(chars::count(walked[0]), 500u);
  EXPECT_EQ(walked[1], "語");
}

TEST(ChunkText, ALongLineIsCutIntoUntrimmedPieces) {
  // 1,200 characters; only trailing whitespace of a line is removed before it is cut.
  const auto chunks = chunk_text(" " + repeat("b", 1199) + " \n");
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0], " " + repeat("b", 499));
  EXPECT_EQ(chunks[1], repeat("b", 500));
  EXPECT_EQ(chunks[2], repeat("b", 200));
}

TEST(ChunkText, BlankLinesBeforeALongLineGiveOnlyItsPieces) {
  const auto chunks = chunk_text("\n\n  \n" + repeat("c", 600));
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], repeat("c", 500));
  EXPECT_EQ(chunks[1], repeat("c", 100));
}

TEST(ChunkText, LinesOfOneHundredMakeFourLineChunksThatOverlapByOneLine) {
  std::string text;
  for (std::size_t i = 0; i < 12; ++i) text += numbered_line(i, 100) + "\r\n";
  const auto chunks = chunk_text(text);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0], numbered_line(0, 100) + "\n" + numbered_line(1, 100) + "\n" + numbered_line(2, 100) + "\n" +
                           numbered_line(3, 100));
  EXPECT_EQ(chars::count(chunks[0]), 403u);
  // Each chunk after the first starts with the last line of the one before.
  EXPECT_EQ(chunks[1].substr(0, 100), numbered_line(3, 100));
  EXPECT_EQ(chunks[2].substr(0, 100), numbered_line(6, 100));
  for (const auto& chunk : chunks) EXPECT_EQ(chunk.find('\r'), std::string::npos);
}

TEST(ChunkText, ALongLineFlushesTheCurrentChunkAndJoinsNoOther) {
  const std::string text = "intro line\n" + repeat("d", 520) + "\nafter line\n" + repeat("e", 10);
  const auto chunks = chunk_text(text);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0], "intro line");
  EXPECT_EQ(chunks[1], repeat("d", 500));
  EXPECT_EQ(chunks[2], repeat("d", 20));
  EXPECT_EQ(chunks[3], "after line\n" + repeat("e", 10));
}

TEST(ChunkText, OnlyTheFirstEightThousandCharactersAreChunked) {
  const auto chunks = chunk_text(repeat("f", 8000) + repeat("g", 500));
  ASSERT_EQ(chunks.size(), 16u);
  for (const auto& chunk : chunks) EXPECT_EQ(chunk.find('g'), std::string::npos);
}

TEST(ChunkText, MoreThanThirtyTwoChunksKeepTheEdgesAndASpreadOfTheMiddle) {
  // Lines of 200 characters: chunk k of the walk is lines k and k + 1, so 39 lines give 38.
  std::string text;
  for (std::size_t i = 0; i < 39; ++i) text += numbered_line(i, 200) + "\n";
  const std::size_t n = 38;
  const auto chunks = chunk_text(text);
  ASSERT_EQ(chunks.size(), 32u);
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < 8; ++i) kept.push_back(i);
  for (std::size_t k = 0; k < 16; ++k) kept.push_back(8 + (n - 16) * k / 16);
  for (std::size_t i = n - 8; i < n; ++i) kept.push_back(i);
  for (std::size_t i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks[i], numbered_line(kept[i], 200) + "\n" + numbered_line(kept[i] + 1, 200));
  }
}

TEST(ChunkText, NoChunkOfTheWalkExceedsNineHundredNinetyNineCharacters) {
  std::string text;
  for (std::size_t i = 0; i < 30; ++i) text += numbered_line(i, i % 2 ? 499 : 299) + "\n";
  for (const auto& chunk : chunk_text(text)) {
    EXPECT_LE(chars::count(chunk), 999u);
    EXPECT_FALSE(chars::is_blank(chunk));
  }
}

}  // namespace
