// Plain-text files: encodings, the 8 MiB limit, blank files, files that are not regular.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "support/text_encoding.h"
#include "text_extract/plain_text.h"

namespace {

namespace fs = std::filesystem;

using testsupport::encode_text;

// Without a mark a detector has only the byte patterns to go by, so the sample is a full paragraph
// instead of a word or two.
const std::string kChinese =
    "今天我们讨论第三季度的销售计划。市场部门需要在下个月之前提交详细的报告，"
    "包括客户反馈、产品价格以及新的推广方案。请大家按时完成各自的工作。";

class PlainText : public ::testing::Test {
 protected:
  // Each call goes through the same file, so only the bytes given last are read.
  std::optional<std::string> read(const std::string& bytes) {
    const auto path = dir_.path() / "f.txt";
    testsupport::write_file(path, bytes);
    return text_extract::read_plain_text(path, platform::host_file_system());
  }
  testsupport::TempDir dir_;
};

TEST_F(PlainText, EncodingsByTheirMarksAndByDetection) {
  const std::string text = "Grüße, 世界\nline two";
  const std::pair<std::string, std::string> cases[] = {
      {"utf-8", text},
      {"utf-8 with its mark", "\xEF\xBB\xBF" + text},
      {"utf-16 le with its mark", "\xFF\xFE" + encode_text(text, "UTF-16LE")},
      {"utf-16 be with its mark", "\xFE\xFF" + encode_text(text, "UTF-16BE")},
  };
  // All four forms must give the same string, which also means that the mark itself is not part of
  // the text.
  for (const auto& [name, bytes] : cases) EXPECT_EQ(read(bytes), text) << name;
  EXPECT_EQ(read(encode_text(kChinese, "GB18030")), kChinese) << "gb18030 without a mark";
}

TEST_F(PlainText, BytesNoDetectorRecognisesStayLossyUtf8) {
  // FF FE is a UTF-16 mark only at the start of a file; after "ok " it is just invalid. Each of
  // the three bytes gets its own U+FFFD.
  EXPECT_EQ(read("ok \xFF\xFE\xFD"), "ok \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // A single stray byte in UTF-8 text does not turn the file into another encoding.
  const std::string mostly = "Grüße aus Köln, schöne Grüße und Küsse \xFF und noch mehr Grüße, tschüß";
  const auto read_back = read(mostly);
  ASSERT_TRUE(read_back);
  // Only the words before the stray byte are compared; a wrong guess at the encoding would garble
  // their umlauts.
  EXPECT_NE(read_back->find("Grüße aus Köln"), std::string::npos) << *read_back;
}

TEST_F(PlainText, BlankFilesAndFilesThatCannotBeRead) {
  EXPECT_EQ(read(""), std::nullopt);
  EXPECT_EQ(read("\n\n  \t\r\n"), std::nullopt);
  // Blankness has to be judged after decoding, since the raw bytes hold a mark and NULs that are
  // not white space.
  EXPECT_EQ(read("\xFF\xFE" + encode_text("  \n", "UTF-16LE")), std::nullopt);
  EXPECT_EQ(read("  x  \n"), "  x  \n") << "not trimmed";
  EXPECT_EQ(text_extract::read_plain_text(dir_.path() / "missing.txt", platform::host_file_system()), std::nullopt);
  EXPECT_EQ(text_extract::read_plain_text(dir_.path(), platform::host_file_system()), std::nullopt);
  // Opening a FIFO to read normally blocks until a writer appears, so without a check for regular
  // files this test would hang.
  const auto fifo = dir_.path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(text_extract::read_plain_text(fifo, platform::host_file_system()), std::nullopt)
      << "a FIFO is never waited on";
}

TEST_F(PlainText, BinaryStartsAreNoText) {
  std::string noise(4096, '\0');
  unsigned state = 7;
  // A generator with a fixed seed gives the same noise on every run. The top byte of the 32-bit
  // state is used because the low bits of such a generator repeat after short periods.
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  const std::string text = "Grüße, 世界\nline two";
  // The NULs start right behind the probed bytes, so they do not make the file binary, and they
  // are kept in the result.
  const std::string late_nul = std::string(text_extract::kTextProbeBytes, 'a') + std::string(64, '\0');
  // A few invalid bytes among readable text are replaced, but ten NULs after a short text or a
  // file of nothing but 0xFF give no text at all.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {text, text},
      {"\xFF\xFE" + encode_text(text, "UTF-16LE"), text},
      {encode_text(kChinese, "GB18030"), kChinese},
      {"a few damaged \xFF bytes \xFE are kept", "a few damaged \xEF\xBF\xBD bytes \xEF\xBF\xBD are kept"},
      {noise, std::nullopt},
      {std::string(4096, '\0'), std::nullopt},
      {"text until " + std::string(10, '\0'), std::nullopt},
      {std::string(4096, '\xFF'), std::nullopt},
      {late_nul, late_nul},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(text_extract::decode_text_unless_binary(cases[i].first), cases[i].second) << "case " << i;
  }
}

TEST_F(PlainText, ReadsTheFirstEightMebibytes) {
  const std::size_t limit = text_extract::kMaxPlainTextBytes;
  // A file over the limit is cut, not refused: of 10 MiB the first 8 come back.
  std::string big(10 * 1024 * 1024, 'a');
  EXPECT_EQ(read(big), std::string(limit, 'a'));
  // A character cut by the limit becomes U+FFFD, and the rest stays UTF-8.
  std::string cut(limit - 1, 'b');
  // The first byte of the character takes the last allowed place and its other two fall outside.
  // The lone byte becomes a three-byte U+FFFD, so the result is two bytes longer than the limit.
  cut += "\xE4\xB8\xAD tail";
  EXPECT_EQ(read(cut), std::string(limit - 1, 'b') + "\xEF\xBF\xBD");
}

}  // namespace
