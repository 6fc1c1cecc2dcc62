// probe_text_extraction through the real sorvanta-headless and its PDF helper.
#include <gtest/gtest.h>

#include "support/headless_session.h"
#include "support/pdf_maker.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"

namespace {

using common::Json;

// One probe for each kind of source, then one without a path. A file with no text is a success
// whose source is "none", whereas a missing argument is an error.
TEST(HeadlessProbeText, ADocxAPdfAndATextFile) {
  testsupport::TempDir dir;
  testsupport::write_zip(dir.path() / "plan.docx",
                         {{"word/document.xml", "<w:p><w:t>Quarterly plan &amp; budget</w:t></w:p>"}});
  testsupport::write_pdf(dir.path() / "paper.pdf", {{"Semantic search paper"}});
  testsupport::write_file(dir.path() / "notes.txt", "Buy milk\n");
  testsupport::write_file(dir.path() / "photo.jpg", "\xFF\xD8\xFF");
  const std::string d = dir.path().string();

  const auto answers = testsupport::run_headless({
      {"probe_text_extraction", {{"path", d + "/plan.docx"}}},
      {"probe_text_extraction", {{"path", d + "/paper.pdf"}}},
      {"probe_text_extraction", {{"path", d + "/notes.txt"}}},
      {"probe_text_extraction", {{"path", d + "/photo.jpg"}}},
      {"probe_text_extraction", Json::object()},
  });
  ASSERT_EQ(answers.size(), 5u);
  // The length is that of the decoded text: `&amp;` counts as one character, which makes 23, and
  // the line break that ends the paragraph makes 24.
  EXPECT_EQ(answers.at(1).at("ok"),
            Json::parse(R"({"source":"zip_xml","text_len":24,"preview":"Quarterly plan & budget\n"})"));
  const Json& pdf = answers.at(2).at("ok");
  EXPECT_EQ(pdf.at("source"), "pdfkit");
  // For the PDF only the presence of the words is checked, so the test does not depend on the
  // exact spacing or length that the helper returns.
  EXPECT_NE(pdf.at("preview").get<std::string>().find("Semantic search paper"), std::string::npos) << pdf.dump();
  // Eight characters and the line break, which is kept in both the length and the preview.
  EXPECT_EQ(answers.at(3).at("ok"), Json::parse(R"({"source":"plain","text_len":9,"preview":"Buy milk\n"})"));
  EXPECT_EQ(answers.at(4).at("ok"), Json::parse(R"({"source":"none","text_len":0,"preview":""})"));
  EXPECT_EQ(answers.at(5).at("err"),
            "invalid args `path` for command `probe_text_extraction`: command probe_text_extraction missing required "
            "key path");
}

}  // namespace
