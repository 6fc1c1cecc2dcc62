// The router: each kind of document by its method, with the source of its text.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "commands/index/probe_text_extraction.h"
#include "platform/executable.h"
#include "support/pdf_maker.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"
#include "text_extract/extract.h"

namespace {

namespace fs = std::filesystem;
using text_extract::TextSource;

// Dereferenced without a check, so the folder of the running executable must be known.
fs::path real_helper() { return *platform::executable_dir() / "bin" / "pdfglean"; }

// The body follows the #! line, and the execute permission is needed because the helper is started
// as a program.
fs::path script(const fs::path& path, const std::string& body) {
  testsupport::write_file(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// GoogleTest makes a new fixture object for each test, so every test gets its own folder and its
// own set of documents.
class ExtractText : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::write_file(at("notes.md"), "# Notes\nBuy milk\n");
    testsupport::write_file(at("blank.txt"), "\n \n");
    testsupport::write_file(at("table.csv"), "a,b\n1,2\n");
    testsupport::write_file(at("old.doc"), "not an archive");
    testsupport::write_file(at("photo.jpg"), "\xFF\xD8\xFF");
    testsupport::write_zip(at("plan.docx"), {{"word/document.xml", "<w:t>Quarterly plan</w:t>"}});
    testsupport::write_pdf(at("paper.pdf"), {{"Semantic search paper"}, {"Second page"}});
  }
  fs::path at(const std::string& name) const { return dir_.path() / name; }
  testsupport::TempDir dir_;
};

TEST_F(ExtractText, EachKindByItsMethod) {
  struct Case {
    const char* name;
    std::optional<std::string> contains;  // nothing: no text
    TextSource source = TextSource::Plain;
  };
  // The kind of file decides, not whether its bytes could be read: table.csv and old.doc both hold
  // readable characters and still give nothing. A file that does not exist gives the same answer
  // as an unsupported one.
  const Case cases[] = {
      {"notes.md", "# Notes\nBuy milk\n", TextSource::Plain},
      {"plan.docx", "Quarterly plan\n", TextSource::ZipXml},
      {"paper.pdf", "Semantic search paper", TextSource::PdfKit},
      {"blank.txt", std::nullopt},
      {"table.csv", std::nullopt},
      {"old.doc", std::nullopt},
      {"photo.jpg", std::nullopt},
      {"missing.txt", std::nullopt},
  };
  ASSERT_TRUE(fs::exists(real_helper()));
  for (const auto& c : cases) {
    const auto got = text_extract::extract_text_prefer_native(at(c.name), real_helper(), platform::host_file_system());
    // The assertion ends the test when only one side has a value, so both can be dereferenced once
    // the rows without text are skipped.
    ASSERT_EQ(got.has_value(), c.contains.has_value()) << c.name;
    if (!got) continue;
    EXPECT_NE(got->first.find(*c.contains), std::string::npos) << c.name << ": " << got->first;
    EXPECT_EQ(got->second, c.source) << c.name;
  }
}

TEST_F(ExtractText, PdfsNeedAHelperThatPrintsText) {
  // A PDF has no fallback: without a helper there is no text.
  EXPECT_EQ(text_extract::extract_text(at("paper.pdf"), std::nullopt, platform::host_file_system()), std::nullopt);
  // The script prints two spaces, a line break and a tab and ends with status 0, so it is the
  // blank output alone that is refused.
  const auto blank = script(at("blank-helper"), "printf '  \\n\\t'\n");
  EXPECT_EQ(text_extract::extract_text(at("paper.pdf"), blank, platform::host_file_system()), std::nullopt);
  // Text was printed, but the status of 1 makes it count for nothing.
  const auto failing = script(at("failing-helper"), "echo text; exit 1\n");
  EXPECT_EQ(text_extract::extract_text(at("paper.pdf"), failing, platform::host_file_system()), std::nullopt);
}

TEST_F(ExtractText, SourceLabels) {
  EXPECT_EQ(text_extract::text_source_label(TextSource::PdfKit), "pdfkit");
  EXPECT_EQ(text_extract::text_source_label(TextSource::ZipXml), "zip_xml");
  EXPECT_EQ(text_extract::text_source_label(TextSource::Plain), "plain");
}

TEST_F(ExtractText, TheProbeCountsCharactersAndCutsThePreview) {
  std::string long_text;
  // The character takes three bytes in UTF-8, so the file has 1200 bytes but 400 characters. That
  // tells a length in characters from one in bytes.
  for (int i = 0; i < 400; ++i) long_text += "中";
  testsupport::write_file(at("long.txt"), long_text);
  const auto probe = commands::probe_text_extraction(at("long.txt"), std::nullopt, platform::host_file_system());
  EXPECT_EQ(probe.source, "plain");
  EXPECT_EQ(probe.text_len, 400u);
  // The preview ends after 300 characters, which is 300 * 3 = 900 bytes, so the cut never splits a
  // character.
  EXPECT_EQ(probe.preview, long_text.substr(0, 300 * 3));
  // A file without text is an ordinary answer with its own source name, not an error.
  const auto none = commands::probe_text_extraction(at("photo.jpg"), std::nullopt, platform::host_file_system());
  EXPECT_EQ(none.source, "none");
  EXPECT_EQ(none.text_len, 0u);
  EXPECT_EQ(none.preview, "");
}

}  // namespace
