// Text of ZIP-based documents built in the test: entry choice, order, limits, hostile archives.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "support/zip_maker.h"
#include "text_extract/zip_xml.h"

namespace {

namespace fs = std::filesystem;
using doc_types::DocumentKind;
using testsupport::ZipEntry;

// The text goes in unescaped, so a caller that needs an ampersand writes the entity itself, as "Q3
// &amp; Q4 plan" does.
std::string para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Each test runs with a fixture of its own, so the archives it writes share no folder with those
// of another test.
class ZipXml : public ::testing::Test {
 protected:
  // The document kind is derived from the path, so the extension in `name` decides which entries
  // count as text. An empty optional means that no text came out, which the cases keep apart from
  // an empty string.
  std::optional<std::string> extract(const std::string& name, const std::vector<ZipEntry>& entries) {
    const auto path = dir_.path() / name;
    testsupport::write_zip(path, entries);
    return text_extract::extract_zip_xml_text(path, doc_types::document_kind(path), platform::host_file_system());
  }
  testsupport::TempDir dir_;
};

TEST_F(ZipXml, DocumentsOfEveryKind) {
  struct Case {
    std::string name;
    std::vector<ZipEntry> entries;
    std::optional<std::string> text;
  };
  // Entries stand in the archive out of reading order on purpose. The body comes before footer and
  // header, and numbered parts follow their number, so sheet2 precedes sheet10 although it sorts
  // after it as text. Footnotes, comments, styles, notes and relationship parts must not show up.
  // XPS text sits in an attribute, in either kind of quotes and with spaces around the equals
  // sign; each page there ends with an extra line break.
  const std::vector<Case> cases = {
      {"report.docx",
       {{"[Content_Types].xml", "<Types/>"},
        {"word/header1.xml", "<w:hdr>" + para("Header") + "</w:hdr>"},
        {"word/footnotes.xml", para("Footnote")},
        {"word/document.xml",
         "<?xml version=\"1.0\"?><w:document>" + para("Q3 &amp; Q4 plan") + "\n" + para("第二段") + "</w:document>"},
        {"word/footer1.xml", para("Footer")},
        {"word/comments.xml", para("Comment")}},
       "Q3 & Q4 plan\n第二段\nFooter\nHeader\n"},
      {"book.xlsx",
       {{"xl/worksheets/sheet10.xml", "<c><v>10</v></c>"},
        {"xl/worksheets/sheet2.xml", "<c><v>2</v></c>"},
        {"xl/sharedStrings.xml", "<sst><si><t>Revenue</t></si><si><t> Cost</t></si></sst>"},
        {"xl/styles.xml", "<t>style</t>"}},
       "Revenue Cost\n2\n10\n"},
      {"deck.pptx",
       {{"ppt/slides/slide10.xml", "<a:t>Ten</a:t>"},
        {"ppt/slides/slide2.xml", "<a:t>Two</a:t>"},
        {"ppt/slides/_rels/slide2.xml.rels", "<Relationship Target=\"x\"/>"},
        {"ppt/notesSlides/notesSlide1.xml", "<a:t>Notes</a:t>"}},
       "Two\nTen\n"},
      {"letter.odt",
       {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<text:p>Hi</text:p>"}},
       std::nullopt},
      {"invoice.ofd",
       {{"OFD.xml", "<ofd:OFD/>"},
        {"Doc_0/Pages/Page_10/Content.xml", "<ofd:TextCode X=\"0\">Page ten</ofd:TextCode>"},
        {"Doc_0/Pages/Page_2/Content.xml", "<ofd:TextCode X=\"0\">发票 two</ofd:TextCode>"}},
       "发票 two\nPage ten\n"},
      {"form.xps",
       {{"Documents/1/Pages/10.fpage", "<Glyphs UnicodeString=\"Ten\" />"},
        {"Documents/1/Pages/2.fpage",
         "<FixedPage><Glyphs UnicodeString=\"Hello\"/><Glyphs UnicodeString = 'World &lt;3' /></FixedPage>"}},
       "Hello\nWorld <3\n\nTen\n\n"},
      {"empty.docx", {{"word/document.xml", "<w:document><w:body> </w:body></w:document>"}}, std::nullopt},
      {"nothing.pptx", {{"docProps/app.xml", "<t>x</t>"}}, std::nullopt},
  };
  // Both sides are optionals, so a case that expects nothing fails if an empty string comes back.
  for (const auto& c : cases) EXPECT_EQ(extract(c.name, c.entries), c.text) << c.name;
}

TEST_F(ZipXml, FilesThatAreNoArchiveGiveNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"plain.docx", "just text, no archive"},
      {"legacy.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0')},
      {"data.csv", "a,b\n1,2\n"},
      {"cut.xlsx", "PK\x03\x04\x14\x00\x00\x00"},
  };
  for (const auto& [name, bytes] : cases) {
    // The bytes are written directly, since the `extract` helper would wrap them in a well-formed
    // archive.
    testsupport::write_file(dir_.path() / name, bytes);
    EXPECT_EQ(text_extract::extract_zip_xml_text(dir_.path() / name, doc_types::document_kind(name),
                                                 platform::host_file_system()),
              std::nullopt)
        << name;
  }
  // A path that does not exist and, below, a folder in place of a file end like unreadable
  // content: with no text and no exception.
  EXPECT_EQ(text_extract::extract_zip_xml_text(dir_.path() / "missing.docx", DocumentKind::Word,
                                               platform::host_file_system()),
            std::nullopt);
  EXPECT_EQ(text_extract::extract_zip_xml_text(dir_.path(), DocumentKind::Word, platform::host_file_system()),
            std::nullopt);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // regression would therefore show as a hanging test, not as a failed comparison.
  ASSERT_EQ(::mkfifo((dir_.path() / "pipe.docx").c_str(), 0600), 0);
  EXPECT_EQ(
      text_extract::extract_zip_xml_text(dir_.path() / "pipe.docx", DocumentKind::Word, platform::host_file_system()),
      std::nullopt)
      << "a FIFO is never waited on";
}

// Encryption costs only the entry concerned: the body is still returned. A damaged entry is
// treated more strictly, as the next test shows.
TEST_F(ZipXml, AnEntryThatCannotBeOpenedIsLeftOut) {
  EXPECT_EQ(extract("locked.docx", {{"word/document.xml", para("Body")},
                                    {"word/header1.xml", para("Secret header"), /*encrypted=*/true}}),
            "Body\n");
}

TEST_F(ZipXml, ADamagedEntryEndsTheExtractionWithNothing) {
  const auto path = dir_.path() / "damaged.docx";
  // Both entries are written so that their text stands in the archive byte for byte; the search
  // for the marker below depends on it.
  testsupport::write_zip(
      path, {{"word/document.xml", para("Body"), false, true}, {"word/footer1.xml", para("FOOTERMARK"), false, true}});
  std::string bytes = testsupport::read_file(path);
  const auto at = bytes.find("FOOTERMARK");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';  // the entry's checksum no longer matches
  testsupport::write_file(path, bytes);
  // The body entry is intact, yet its text is not returned: damage found in one entry voids the
  // whole result instead of shortening it.
  EXPECT_EQ(text_extract::extract_zip_xml_text(path, DocumentKind::Word, platform::host_file_system()), std::nullopt);
}

TEST_F(ZipXml, NoNewEntryOnceTheTextHoldsAMillionBytes) {
  // The total is checked before an entry is opened, not while it is read. After slide1 the text
  // holds 600,001 bytes with its line break, so slide2 is still taken whole; at 1,200,002 bytes
  // slide3 is not.
  const std::string text(600'000, 'x');
  const auto got = extract(
      "big.pptx",
      {{"ppt/slides/slide1.xml", text}, {"ppt/slides/slide2.xml", text}, {"ppt/slides/slide3.xml", "THIRD"}});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 1'200'002u);
  EXPECT_EQ(got->find("THIRD"), std::string::npos);
}

TEST_F(ZipXml, OneEntryGivesAtMostAMillionBytes) {
  // The line break that ends an entry is added after the cut, so the result is one byte longer
  // than the limit.
  const auto got = extract("long.docx", {{"word/document.xml", std::string(1'500'000, 'a')}});
  EXPECT_EQ(got, std::string(1'000'000, 'a') + "\n");
}

TEST_F(ZipXml, AZipBombEntryIsReadOnlyToSixteenMebibytes) {
  // Highly compressible markup past the 16 MiB read limit hides the text after it.
  std::string body = para("early");
  // The loop adds 16 bytes a turn and so overshoots the limit by at most 15; the last paragraph
  // takes 37 more. The 64 spare bytes cover both, and the large string never has to be
  // reallocated.
  body.reserve(text_extract::kMaxZipEntryBytes + 64);
  while (body.size() < text_extract::kMaxZipEntryBytes) body += "<x/><x/><x/><x/>";
  // This paragraph begins at or beyond the limit, so no part of it is read.
  body += para("late");
  // Reaching the read limit is no error: what came before it is kept.
  EXPECT_EQ(extract("bomb.docx", {{"word/document.xml", body}}), "early\n");
}

TEST_F(ZipXml, ManyLargeEntriesOfMarkupStopAtTheDocumentBudget) {
  std::string markup;
  while (markup.size() < text_extract::kMaxZipEntryBytes) markup += "<x/><x/><x/><x/>";
  std::vector<ZipEntry> entries;
  // The number of entries that can be read to their full limit before the budget for the whole
  // document is used up.
  const std::size_t fits = text_extract::kMaxZipDocumentBytes / text_extract::kMaxZipEntryBytes;
  for (std::size_t i = 1; i <= fits + 2; ++i) {
    // The label comes first, so it survives the cut at the entry limit. With the markup behind it
    // every sheet exceeds that limit and uses a full share of the budget, although it yields only
    // a few bytes of text. The budget thus has to count bytes read, not text gained.
    entries.push_back(
        {"xl/worksheets/sheet" + std::to_string(i) + ".xml", "<t>s" + std::to_string(i) + "</t>" + markup});
  }
  const auto got = extract("budget.xlsx", entries);
  ASSERT_TRUE(got);
  // The line break ends the label, so that "s1" cannot be found inside "s10".
  EXPECT_NE(got->find("s" + std::to_string(fits) + "\n"), std::string::npos);
  EXPECT_EQ(got->find("s" + std::to_string(fits + 1) + "\n"), std::string::npos);
}

TEST_F(ZipXml, DeeplyNestedXmlIsBounded) {
  std::string body;
  // The tags are never closed, so the nesting only grows; a reader that recursed per level would
  // risk its stack. At 2.5 million bytes the body stays below the entry limit, so depth alone is
  // tested.
  for (int i = 0; i < 500'000; ++i) body += "<w:p>";
  body += "deep";
  // Opening tags add no line breaks, and text inside unclosed elements still counts.
  EXPECT_EQ(extract("nested.docx", {{"word/document.xml", body}}), "deep\n");
}

}  // namespace
