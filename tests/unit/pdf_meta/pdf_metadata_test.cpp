// PDF metadata read from the information dictionary (PDFs written with qpdf in the test),
// its string encodings, and the search text.
#define POINTERHOLDER_TRANSITION 4
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_meta/pdf_metadata.h"
#include "pdf_meta/pdf_string.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using pdf_meta::PdfMetadata;

// An entry for the information dictionary: key includes the leading slash, and bytes is the
// string's raw content, with no encoding applied.
struct InfoEntry {
  std::string key;
  std::string bytes;
  // Stores the string as an object of its own, with a reference to it in the dictionary.
  bool indirect = false;
};

// Encrypted sets an empty user password, so the file opens without asking; NeedsPassword sets a
// real one.
enum class Trailer { WithInfo, NoInfo, Encrypted, NeedsPassword };

// Writes a PDF with the given number of blank pages to path. The trailer is finished before the
// writer is set up, and encryption must be set before write, which produces the file.
void write_pdf(const fs::path& path, int pages, const std::vector<InfoEntry>& info,
               Trailer trailer = Trailer::WithInfo) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper pages_helper(pdf);
  for (int i = 0; i < pages; ++i) {
    pages_helper.addPage(pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>")),
                         false);
  }
  // NoInfo leaves out the /Info key itself, which differs from an empty dictionary.
  if (trailer != Trailer::NoInfo) {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (const auto& entry : info) {
      QPDFObjectHandle value = QPDFObjectHandle::newString(entry.bytes);
      dict.replaceKey(entry.key, entry.indirect ? pdf.makeIndirectObject(value) : value);
    }
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(dict));
  }
  QPDFWriter writer(pdf, path.c_str());
  writer.setStaticID(true);
  if (trailer == Trailer::Encrypted || trailer == Trailer::NeedsPassword) {
    const char* user = trailer == Trailer::NeedsPassword ? "user" : "";
    writer.setR6EncryptionParameters(user, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
  }
  writer.write();
}

// Encodes text as UTF-16 with the high byte first, after the mark FE FF. A unit such as 8BA1
// becomes 8B A1, and a character above U+FFFF goes out as its two surrogates.
std::string utf16be(const std::u16string& text) {
  std::string bytes = "\xFE\xFF";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

TEST(PdfTextString, EncodingsByCase) {
  // A mark decides first: FE FF, FF FE or EF BB BF. Without one, valid UTF-8 is kept, and bytes
  // such as the lone E9 after Caf, which UTF-8 does not allow, are read as PDFDocEncoding.
  const std::pair<std::string, std::string> cases[] = {
      {utf16be(u"Q3 Plan 计划"), "Q3 Plan 计划"},
      {utf16be(u"\U0001F600 ok"), "\xF0\x9F\x98\x80 ok"},
      {utf16be(u"AB") + "\x00", "AB"},                   // a last odd byte is ignored
      {std::string("\xFE\xFF\xD8\x00\x00\x41", 6), ""},  // an unpaired surrogate
      {std::string("\xFF\xFE\x41\x00\x2D\x4E", 6), "A中"},
      {"\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
       "e",
       "Grüße"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "Grüße"},            // UTF-8 without a mark stays UTF-8
      {"Caf\xE9", "Café"},  // PDFDocEncoding, not U+FFFD
      {"\x8Dquoted\x8E \x80 \xA0"
       "5",
       "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\xA2 \xE2\x82\xAC"
       "5"},
      {"plain ASCII", "plain ASCII"},
      {"\xFE\xFF", ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(pdf_meta::decode_pdf_text_string(bytes), text) << text;
}

// gtest makes a new fixture for every test, so each has a dir_ of its own for the files it writes.
class PdfMeta : public ::testing::Test {
 protected:
  fs::path path(const std::string& name) const { return dir_.path() / name; }
  testsupport::TempDir dir_;
};

// Title goes in as UTF-16 and Subject as PDFDocEncoding; Author loses the spaces around it.
TEST_F(PdfMeta, TheInformationDictionaryGivesEveryTextField) {
  write_pdf(path("a.pdf"), 3,
            {{"/Title", utf16be(u"Q3 Plan 计划")},
             {"/Author", "  Ana Lima  "},
             {"/Subject", "Caf\xE9"},
             {"/Keywords", "budget, plan"},
             {"/Creator", "Writer"},
             {"/Producer", "qpdf"}});
  PdfMetadata expected;
  expected.title = "Q3 Plan 计划";
  expected.author = "Ana Lima";
  expected.subject = "Café";
  expected.keywords = "budget, plan";
  expected.creator = "Writer";
  expected.producer = "qpdf";
  expected.page_count = 3;
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("a.pdf"), platform::host_file_system()), expected);
}

// Blank text, a value behind a reference and a lone low surrogate, DC00, leave their fields unset,
// and the page count still arrives.
TEST_F(PdfMeta, EntriesThatGiveNoText) {
  write_pdf(path("b.pdf"), 1,
            {{"/Title", "   "},
             {"/Author", "Elsewhere", /*indirect=*/true},
             {"/Subject", std::string("\xFE\xFF\xDC\x00", 4)}});
  const auto meta = pdf_meta::extract_pdf_metadata(path("b.pdf"), platform::host_file_system());
  ASSERT_TRUE(meta);
  EXPECT_EQ(*meta, PdfMetadata{.page_count = 1});
}

TEST_F(PdfMeta, NoInfoOrEncryptedGivesThePageCountOnly) {
  write_pdf(path("none.pdf"), 2, {}, Trailer::NoInfo);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("none.pdf"), platform::host_file_system()),
            PdfMetadata{.page_count = 2});
  // The empty user password lets the file open, so its pages are counted, but the title stays out
  // of the result.
  write_pdf(path("locked.pdf"), 4, {{"/Title", "Hidden"}}, Trailer::Encrypted);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("locked.pdf"), platform::host_file_system()),
            PdfMetadata{.page_count = 4});
  // A document that needs a password to be opened at all cannot be counted either.
  write_pdf(path("closed.pdf"), 4, {{"/Title", "Hidden"}}, Trailer::NeedsPassword);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("closed.pdf"), platform::host_file_system()), std::nullopt);
}

TEST_F(PdfMeta, FilesThatGiveNothing) {
  write_pdf(path("big.pdf"), 1, {{"/Title", "Big"}});
  // Grows the PDF with zero bytes to 60 MiB, past the limit.
  fs::resize_file(path("big.pdf"), 60 * 1024 * 1024);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("big.pdf"), platform::host_file_system()), std::nullopt)
      << "over 50 MiB";
  testsupport::write_file(path("junk.pdf"), "not a pdf at all");
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("junk.pdf"), platform::host_file_system()), std::nullopt);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("missing.pdf"), platform::host_file_system()), std::nullopt);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(dir_.path(), platform::host_file_system()), std::nullopt);
  // Nothing opens this pipe for writing, so a blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(path("pipe.pdf").c_str(), 0600), 0);
  EXPECT_EQ(pdf_meta::extract_pdf_metadata(path("pipe.pdf"), platform::host_file_system()), std::nullopt)
      << "a FIFO is never waited on";
}

// Lines follow a fixed order with the page count last. Creator and producer do not count: with no
// other text field set, the result is nullopt even though there are pages.
TEST(PdfSearchText, LinesOfThePresentFields) {
  PdfMetadata plan{.title = "Q3 Plan", .author = "Ana Lima", .page_count = 12};
  EXPECT_EQ(plan.to_search_text(), "Title: Q3 Plan\nAuthor: Ana Lima\nPages: 12");
  EXPECT_EQ((PdfMetadata{.keywords = "x"}).to_search_text(), "Keywords: x\nPages: 0");
  // The extra parentheses keep the macro from taking the commas inside the braces as argument
  // separators.
  EXPECT_EQ((PdfMetadata{.creator = "c", .producer = "p", .page_count = 5}).to_search_text(), std::nullopt);
  PdfMetadata all{.title = "T", .author = "A", .subject = "S", .keywords = "K", .page_count = 1};
  EXPECT_EQ(all.to_search_text(), "Title: T\nAuthor: A\nSubject: S\nKeywords: K\nPages: 1");
}

}  // namespace
