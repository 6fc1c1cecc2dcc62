// Document kinds by extension, and the ZIP-based formats.
#include <gtest/gtest.h>

#include "doc_types/document_kind.h"

namespace {

using doc_types::DocumentKind;

// The extension is what follows the last dot of the file name, compared without regard to case.
// archive.tar.gz counts as gz, the dot in dir.d/file belongs to a directory, and "file." has an
// empty extension.
TEST(DocumentKind, EveryExtensionOfTheTableAndTheEdges) {
  // A dot at the very start begins no extension: .gitignore is unsupported while x.gitignore is
  // plain text.
  const std::pair<const char*, DocumentKind> cases[] = {
      {"Report.PDF", DocumentKind::Pdf},
      {"notes.Md", DocumentKind::PlainText},
      {"data.csv", DocumentKind::Spreadsheet},
      {"book.et", DocumentKind::Spreadsheet},
      {"archive.tar.gz", DocumentKind::Unsupported},
      {".gitignore", DocumentKind::Unsupported},
      {".env", DocumentKind::Unsupported},
      {"x.gitignore", DocumentKind::PlainText},
      {"file.", DocumentKind::Unsupported},
      {"README", DocumentKind::Unsupported},
      {"a.ofd", DocumentKind::Ofd},
      {"a.XPS", DocumentKind::Xps},
      {"a.doc", DocumentKind::Word},
      {"a.docx", DocumentKind::Word},
      {"a.odt", DocumentKind::Word},
      {"a.wps", DocumentKind::Word},
      {"a.xls", DocumentKind::Spreadsheet},
      {"a.xlsx", DocumentKind::Spreadsheet},
      {"a.ods", DocumentKind::Spreadsheet},
      {"a.ppt", DocumentKind::Presentation},
      {"a.pptx", DocumentKind::Presentation},
      {"a.odp", DocumentKind::Presentation},
      {"a.dps", DocumentKind::Presentation},
      {"dir.d/file", DocumentKind::Unsupported},
      {"/x/y.tar.Gz", DocumentKind::Unsupported},
      {"a.PHP", DocumentKind::PlainText},
      {"a.docm", DocumentKind::Unsupported},
  };
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(doc_types::document_kind(path), kind) << path;
  }
}

TEST(DocumentKind, EveryPlainTextExtensionButCsvIsPlainText) {
  EXPECT_EQ(doc_types::PLAIN_TEXT_EXTENSIONS.front(), "txt");
  EXPECT_EQ(doc_types::PLAIN_TEXT_EXTENSIONS.back(), "php");
  for (const auto ext : doc_types::PLAIN_TEXT_EXTENSIONS) {
    // csv stands in the plain-text list but is classed as a spreadsheet, so that kind must win
    // over the list.
    const auto expected = ext == "csv" ? DocumentKind::Spreadsheet : DocumentKind::PlainText;
    EXPECT_EQ(doc_types::document_kind("f." + std::string(ext)), expected) << ext;
  }
}

// ASCII lowering would leave À as it is. A byte that is not valid UTF-8 becomes U+FFFD in the
// result, and a name without an extension gives an empty string.
TEST(DocumentKind, ExtensionIsLowerCasedByUnicodeRules) {
  EXPECT_EQ(doc_types::ext_lower("/a/b/Résumé.ÀB"), "àb");
  EXPECT_EQ(doc_types::ext_lower("/a.b/c"), "");
  EXPECT_EQ(doc_types::ext_lower("name.\xFF"), "\xEF\xBF\xBD");
  EXPECT_EQ(doc_types::ext_lower("..."), "");
}

TEST(DocumentKind, ZipBasedDocuments) {
  for (const char* path : {"a.docx", "a.XLSX", "a.pptx", "a.odt", "a.ods", "a.odp", "a.ofd", "a.xps"}) {
    EXPECT_TRUE(doc_types::is_zip_document(path)) << path;
  }
  // The older binary formats are not ZIP files; a.zip is one but not a document kind, and docx
  // without a dot has no extension.
  for (const char* path : {"a.doc", "a.wps", "a.xls", "a.et", "a.csv", "a.ppt", "a.dps", "a.pdf", "a.zip", "docx"}) {
    EXPECT_FALSE(doc_types::is_zip_document(path)) << path;
  }
}

}  // namespace
