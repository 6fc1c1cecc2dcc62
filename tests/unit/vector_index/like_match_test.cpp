// The readers' LIKE against SQLite's built-in one: handpicked texts, then many random ones.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "vector_index/like_match.h"
#include "vector_index/sqlite.h"
#include "vector_index/search_query.h"

namespace {

std::string hex(const std::string& s) {
  std::ostringstream out;
  for (unsigned char c : s) out << std::hex << static_cast<int>(c) << ' ';
  return out.str();
}

using vector_index::like_matches;
using vector_index::sql::Connection;

// SQLite's own answer to `text LIKE pattern`.
class BuiltInLike {
 public:
  BuiltInLike() : conn_(Connection::open(":memory:", SQLITE_OPEN_READWRITE).value()) {}
  bool operator()(const std::string& pattern, const std::string& text) {
    auto stmt = conn_.prepare("SELECT ?2 LIKE ?1");
    EXPECT_TRUE(stmt);
    (void)stmt->bind(1, std::string_view(pattern));
    (void)stmt->bind(2, std::string_view(text));
    auto row = stmt->step();
    EXPECT_TRUE(row && row.value());
    return stmt->column_int(0).value_or(-1) == 1;
  }

 private:
  Connection conn_;
};

TEST(LikeMatch, AnswersAsSqlitesOwnOnHandpickedTexts) {
  using namespace std::string_literals;
  struct Case {
    std::string pattern, text;
  };
  const std::vector<Case> cases = {
      {"%世界%", "你好世界!"},
      {"%世界%", "世 界"},
      {"%fluss%", "Über den FLUSS"},
      {"%ÜBER%", "über"},
      {"%über%", "über"},
      {"%straße%", "STRASSE"},
      {"%a b%", "xA Bx"},
      {"%%", ""},
      {"%%", "anything"},
      {"%x%", ""},
      {"%big cat%", "big_cat"},
      {"%b_g%", "a big dog"},
      {"b_g%", "bxg"},
      {"%é%", "e\xCC\x81"},
      {"%ab%", "a\0ab"s},
      {"%a\0b%"s, "zaz"},
      {"%\xC3%", "\xC3\xA9"},
      {"%\xA9%", "\xC3\xA9"},
      {"%é_", "\xC3\xA9\xA9"},
      {"%\xEF\xBF\xBD%", "\xED\xA0\x80"},
      {"%\xEF\xBF\xBE%", "\xEF\xBF\xBD"},
      {"%_%", "\xF0\x9F\x98\x80"},
      {"%😀%", "a😀b"},
      {"%[a]%", "[a]"},
      {"", ""},
      {"abc", "ABC"},
  };
  BuiltInLike built_in;
  for (const auto& c : cases)
    EXPECT_EQ(like_matches(c.pattern, c.text), built_in(c.pattern, c.text)) << c.pattern << " / " << c.text;
}

// Random texts from pieces that meet at the edges SQLite's reading cares about: ASCII letters
// in both cases, several byte lengths, the wildcards, and (for general patterns) broken bytes.
TEST(LikeMatch, AnswersAsSqlitesOwnOnRandomTexts) {
  const std::vector<std::string> valid = {"a", "A", "b", "B", " ", "é", "É", "世", "界", "😀", "\xEF\xBF\xBD", "z"};
  std::vector<std::string> any = valid;
  for (const char* broken : {"\xC3", "\xA9", "\x80", "\xFF", "\xF8\x88", "\xE0\x80\x80", "\xED\xA0\x80"})
    any.emplace_back(broken);
  std::mt19937 random(7);
  const auto text_of = [&](const std::vector<std::string>& pieces, std::size_t most) {
    std::string text;
    const auto n = random() % (most + 1);
    for (std::size_t i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  BuiltInLike built_in;
  for (int round = 0; round < 20000; ++round) {
    // The substring scan's patterns over the texts an index stores (valid UTF-8)...
    std::string pattern = vector_index::like_pattern(text_of(valid, 3));
    std::string text = text_of(valid, 12);
    ASSERT_EQ(like_matches(pattern, text), built_in(pattern, text)) << hex(pattern) << " / " << hex(text);
    // ...and patterns with `_`, broken bytes included, over any text.
    std::vector<std::string> with_wildcards = any;
    with_wildcards.insert(with_wildcards.end(), {"%", "_"});
    pattern = text_of(with_wildcards, 5);
    if (pattern.find('_') == std::string::npos) pattern += '_';  // never the byte search's shape
    text = text_of(any, 10);
    ASSERT_EQ(like_matches(pattern, text), built_in(pattern, text)) << hex(pattern) << " / " << hex(text);
  }
}

}  // namespace
