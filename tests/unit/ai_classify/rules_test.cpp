// Rule classification by file-name keywords, extension and kind word.
#include <gtest/gtest.h>

#include "ai_classify/rules.h"

namespace {

struct RuleCase {
  std::string name, kind;
  std::string category;  // empty: no result
  float confidence;
  std::string reason;
};

TEST(RuleClassify, TablesOfNamesAndKinds) {
  const RuleCase cases[] = {
      // longest keyword wins; equal lengths go to the earlier row
      {"2024会议记录_报告.docx", "word", "会议纪要", 0.8f, "Filename keyword"},
      {"参会_周报.docx", "word", "会议纪要", 0.8f, "Filename keyword"},
      {"合同报销.pdf", "pdf", "财务报销", 0.8f, "Filename keyword"},
      {"Invoice_March.PDF", "pdf", "财务报销", 0.8f, "Filename keyword"},
      {"Contract-Agreement.txt", "text", "法务合规", 0.8f, "Filename keyword"},
      {"Project Report.docx", "word", "项目管理", 0.75f, "Filename keyword"},
      {"setup.exe", "other", "待分类", 0.8f, "Filename keyword"},
      {"Screenshot 2024.png", "image", "图片媒体", 0.75f, "Filename keyword"},
      {"DÉMÉNAGEMENT.odt", "word", "家庭事务", 0.8f, "Filename keyword"},
      {"Führerschein.jpg", "image", "证件身份", 0.8f, "Filename keyword"},
      {"건강검진.pdf", "pdf", "健康医疗", 0.8f, "Filename keyword"},
      {"スクリーンショット.heic", "image", "图片媒体", 0.75f, "Filename keyword"},
      // extensions, lower-cased, as a path sees them
      {"IMG_0001.JPG", "image", "图片媒体", 0.95f, "File extension"},
      {"clip.webm", "video", "图片媒体", 0.95f, "File extension"},
      {"song.M4A", "audio", "图片媒体", 0.95f, "File extension"},
      {"main.rs", "code", "技术文档", 0.85f, "File extension"},
      {"page.html", "code", "技术文档", 0.8f, "File extension"},
      {"archive.tar.gz", "archive", "待分类", 0.5f, "File extension"},
      // kind words, exact
      {".bashrc", "text", "个人随笔", 0.4f, "File type"},
      {"notes.txt", "text", "个人随笔", 0.4f, "File type"},
      {"scan.raw", "image", "图片媒体", 0.7f, "File type"},
      {"film.m2ts", "video", "图片媒体", 0.7f, "File type"},
      {"pack.xz", "archive", "待分类", 0.5f, "File type"},
      {"name.", "text", "个人随笔", 0.4f, "File type"},
      // nothing
      {"README", "other", "", 0, ""},
      {"notes.txt", "TEXT", "", 0, ""},
      {"paper.pdf", "pdf", "", 0, ""},
      {"", "", "", 0, ""},
  };
  for (const auto& c : cases) {
    const auto match = ai_classify::rule_classify(c.name, c.kind);
    if (c.category.empty()) {
      EXPECT_FALSE(match.has_value()) << c.name << " gave " << (match ? match->category : "");
      continue;
    }
    ASSERT_TRUE(match.has_value()) << c.name;
    EXPECT_EQ(match->category, c.category) << c.name;
    EXPECT_EQ(match->confidence, c.confidence) << c.name;
    EXPECT_EQ(match->reason, c.reason) << c.name;
  }
}

}  // namespace
