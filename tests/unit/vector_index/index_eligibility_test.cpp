// Which walked files the index build takes.
#include <gtest/gtest.h>

#include "vector_index/index_eligibility.h"

namespace {

using namespace vector_index;

// One walked file and the answer expected from each of the three checks. At most one flag is set
// per case, since a file belongs to one kind or is skipped.
struct EligibilityCase {
  const char* path;
  std::uint64_t size;
  bool text, pdf, office;
};

TEST(IndexEligibility, BySizeKindAndExcludedFolders) {
  // Each limit is inclusive and tested with one byte more: 512 KiB for text, 50 MiB for PDF, 20
  // MiB for office files. An excluded folder counts at any depth of the path, and its name must
  // match in case, while the extension may be in capitals. A file merely called "pdf" has no
  // extension and is refused.
  const EligibilityCase cases[] = {
      {"/d/notes.md", 524'288, true, false, false},
      {"/d/notes.md", 524'289, false, false, false},
      {"/d/table.csv", 10, true, false, false},
      {"/d/a/node_modules/b/notes.md", 10, false, false, false},
      {"/Users/x/build/docs/notes.md", 10, false, false, false},
      {"/d/Build/notes.md", 10, true, false, false},  // case-sensitive
      {"/d/paper.PDF", 52'428'800, false, true, false},
      {"/d/paper.pdf", 52'428'801, false, false, false},
      {"/d/pdf", 10, false, false, false},
      {"/d/plan.docx", 20'971'520, false, false, true},
      {"/d/plan.docx", 20'971'521, false, false, false},
      {"/d/.git/plan.docx", 10, false, false, false},
      {"/d/photo.jpg", 10, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(should_index_file(c.path, c.size), c.text) << c.path << " " << c.size;
    EXPECT_EQ(should_index_pdf(c.path, c.size), c.pdf) << c.path << " " << c.size;
    EXPECT_EQ(should_index_office(c.path, c.size), c.office) << c.path << " " << c.size;
  }
}

}  // namespace
