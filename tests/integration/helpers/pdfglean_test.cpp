// pdfglean as the main program runs it: arguments, output, exit statuses, page joining.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child.h"
#include "support/pdf_maker.h"
#include "support/temp_home.h"

namespace {

using testsupport::PdfPage;

const std::string kPdfglean = SORVANTA_BIN_DIR "/pdfglean";

// Puts the program's path in front of the arguments; an empty list therefore runs it with no path
// at all.
testsupport::ChildResult pdfglean(std::vector<std::string> args) {
  args.insert(args.begin(), kPdfglean);
  return testsupport::run_child(args, "");
}

// Gives each test its own temporary folder, so file names can repeat between tests.
class Pdfglean : public testing::Test {
 protected:
  // Writes the pages, each a list of text lines, and returns the full path to hand to the helper.
  std::filesystem::path pdf(const std::string& name, const std::vector<PdfPage>& pages) {
    const auto path = dir_.path() / name;
    testsupport::write_pdf(path, pages);
    return path;
  }
  testsupport::TempDir dir_;
};

TEST_F(Pdfglean, JoinsTheTrimmedPageTextsWithOneLineBreak) {
  const auto path = pdf("three.pdf", {{"First page", "second line"}, {"Page two"}, {"Page three"}});
  const auto r = pdfglean({path.string()});
  EXPECT_EQ(r.exit_status, 0);
  // The break inside page one is kept, each page boundary adds exactly one, and none follows the
  // last page.
  EXPECT_EQ(r.out, "First page\nsecond line\nPage two\nPage three");
  EXPECT_EQ(r.err, "");
}

TEST_F(Pdfglean, PagesWithoutTextLeaveNoEmptyLine) {
  // The second page has no text and the third only spaces, which trimming reduces to nothing. If
  // either were joined in, there would be an empty line between the two words.
  const auto path = pdf("gaps.pdf", {{"Alpha"}, {}, {"   "}, {"Omega"}});
  const auto r = pdfglean({path.string()});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Alpha\nOmega");
}

TEST_F(Pdfglean, NoTextAtAllIsSuccessWithoutOutput) {
  // Covers both a document of two empty pages and one with no pages at all.
  for (const auto& pages : {std::vector<PdfPage>{{}, {}}, std::vector<PdfPage>{}}) {
    const auto r = pdfglean({pdf("blank.pdf", pages).string()});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Pdfglean, ThePageLimitArgument) {
  std::vector<PdfPage> pages;
  for (int i = 0; i < 30; ++i) pages.push_back({"p" + std::to_string(i)});
  const auto path = pdf("thirty.pdf", pages);
  // Builds the expected text of the first n pages: 3 gives "p0\np1\np2" and 0 gives an empty text,
  // with no break at the end.
  auto first = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? "\np" : "p") + std::to_string(i);
    return text;
  };
  // `limit` is a list so that a missing argument differs from an empty one and an extra one can be
  // added. Without a limit 20 of the 30 pages are read, and the same holds for text that is not
  // entirely a number or is too large for one. Zero and negative limits are valid and read
  // nothing, and 100 stops at the last page.
  const struct {
    std::vector<std::string> limit;
    std::string expected;
  } cases[] = {
      {{}, first(20)},
      {{"20"}, first(20)},
      {{"2"}, first(2)},
      {{"+3"}, first(3)},
      {{"0"}, ""},
      {{"-4"}, ""},
      {{"abc"}, first(20)},
      {{""}, first(20)},
      {{"99999999999999999999"}, first(20)},
      {{" 3"}, first(20)},
      {{"3x"}, first(20)},
      {{"+-3"}, first(20)},
      {{"100"}, first(30)},
      {{"2", "ignored"}, first(2)},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{path.string()};
    args.insert(args.end(), c.limit.begin(), c.limit.end());
    const auto r = pdfglean(args);
    // front() must not be called on the empty list of the first case.
    const std::string label = c.limit.empty() ? "(none)" : c.limit.front();
    EXPECT_EQ(r.exit_status, 0) << label;
    EXPECT_EQ(r.out, c.expected) << label;
  }
}

TEST_F(Pdfglean, ABrokenCrossReferenceIsRebuilt) {
  // This local hides the fixture's pdf() method, so the bytes are changed in memory and then
  // written with write_file.
  std::string pdf = testsupport::make_pdf({{"Recovered text"}});
  // "startxref\n" is 10 characters long, so `at` is the first digit of the offset that follows it.
  // The search runs from the end because the last such entry is the one that counts.
  const std::size_t at = pdf.rfind("startxref\n") + 10;
  // Replaces the digits up to the line break. They stand after the objects, so a change in their
  // length moves nothing that the file refers to.
  pdf.replace(at, pdf.find('\n', at) - at, "99999");
  testsupport::write_file(dir_.path() / "broken.pdf", pdf);
  const auto r = pdfglean({(dir_.path() / "broken.pdf").string()});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Recovered text");
  EXPECT_EQ(r.err, "");
}

TEST_F(Pdfglean, DocumentsThatCannotBeOpenedEndWithStatusTwoAndNoOutput) {
  testsupport::write_file(dir_.path() / "text.pdf", "just some text, not a PDF\n");
  std::string damaged = testsupport::make_pdf({{"cut short"}});
  // The first third keeps the start of the document but loses the cross-reference table and
  // trailer at its end, so there is too little left to rebuild from.
  damaged.resize(damaged.size() / 3);
  testsupport::write_file(dir_.path() / "damaged.pdf", "garbage" + damaged);
  // A FIFO would block a reader forever; a folder is no document either.
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo.pdf").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_.path() / "folder.pdf");
  for (const char* name : {"text.pdf", "damaged.pdf", "missing.pdf", "fifo.pdf", "folder.pdf"}) {
    const auto r = pdfglean({(dir_.path() / name).string()});
    // Status 2 means the document could not be opened, as distinct from 1 for a missing argument
    // and 0 for a document without text.
    EXPECT_EQ(r.exit_status, 2) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err, "") << name;  // poppler's complaints are not passed on
  }
}

TEST_F(Pdfglean, ALockedDocumentEndsWithStatusTwo) {
  const auto plain = pdf("plain.pdf", {{"secret words"}});
  const auto locked = dir_.path() / "locked.pdf";
  // The arguments are the user password, the owner password and the key length in bits; the bare
  // "--" ends the encryption options before the input and output files.
  const auto made = testsupport::run_child(
      {"/usr/bin/qpdf", "--encrypt", "userpw", "ownerpw", "256", "--", plain.string(), locked.string()}, "");
  // qpdf is only needed to prepare the file, so its failure skips the test and does not count
  // against pdfglean.
  if (made.exit_status != 0) GTEST_SKIP() << "qpdf could not encrypt: " << made.err;
  const auto r = pdfglean({locked.string()});
  // No password is passed on, so a document that needs one to open ends like one that cannot be
  // read, and none of its text appears.
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.out, "");
}

TEST_F(Pdfglean, WithoutAPathItPrintsItsUsage) {
  const auto r = pdfglean({});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  // The usage goes to standard error, so a caller that reads only standard output never takes it
  // for document text.
  EXPECT_EQ(r.err, "usage: pdfglean <path> [maxPages]\n");
}

}  // namespace
