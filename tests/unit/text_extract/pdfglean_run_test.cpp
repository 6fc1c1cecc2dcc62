// Finding the PDF helper and reading a PDF's text through it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "services/pdfglean_tool.h"
#include "platform/executable.h"
#include "support/dispatch.h"
#include "support/pdf_maker.h"
#include "support/temp_home.h"
#include "text_extract/pdfglean_run.h"

namespace {

namespace fs = std::filesystem;

// A handle whose resolver answers a chosen folder, or fails.
class ResolverHandle final : public runtime::AppHandle {
 public:
  // An empty folder makes each resolution fail; a given one makes each succeed.
  explicit ResolverHandle(std::optional<fs::path> dir) : dir_(std::move(dir)) {}
  void emit(std::string_view, const common::Json&) override {}
  void emit_text(std::string_view, const common::JsonText&) override {}
  std::optional<fs::path> resolve_resource(const fs::path& relative) override {
    if (!dir_) return std::nullopt;
    // The path is joined without looking at the disk, so a resource can resolve and still be
    // missing, which is the case the first test needs.
    return *dir_ / relative;
  }

 private:
  std::optional<fs::path> dir_;
};

fs::path write_script(const fs::path& path, const std::string& body) {
  testsupport::write_file(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(PdfgleanToolPath, TheResourceFolderDecidesWhenItResolves) {
  testsupport::TempDir dir;
  ResolverHandle empty_resources(dir.path());
  // Resolved but missing: the folder beside the executable is not tried.
  EXPECT_FALSE(commands::pdfglean_tool_path(empty_resources, platform::host_file_system()));

  // The same handle now finds the tool, so the earlier miss must not have been remembered.
  write_script(dir.path() / "bin" / "pdfglean", "exit 0\n");
  EXPECT_EQ(commands::pdfglean_tool_path(empty_resources, platform::host_file_system()),
            dir.path() / "bin" / "pdfglean");
}

TEST(PdfgleanToolPath, BesideTheExecutableOnlyWhenTheResolverFails) {
  ResolverHandle no_resources(std::nullopt);
  // Whether the helper lies beside the test program depends on the build, so the test looks first
  // and then expects either that path or nothing.
  const auto beside = *platform::executable_dir() / "bin" / "pdfglean";
  const auto found = commands::pdfglean_tool_path(no_resources, platform::host_file_system());
  if (fs::exists(beside)) {
    EXPECT_EQ(found, beside);
  } else {
    EXPECT_FALSE(found);
  }
}

TEST(PdfgleanViaTool, ReadsTheRealHelpersText) {
  testsupport::TempDir dir;
  testsupport::write_pdf(dir.path() / "a.pdf", {{"Hello"}, {"World"}});
  // The folder is a string literal supplied by the build and joined to the name at compile time.
  // The two pages come back parted by one line break, with none after the last.
  EXPECT_EQ(
      text_extract::pdfglean_via_tool(SORVANTA_BIN_DIR "/pdfglean", dir.path() / "a.pdf", platform::host_file_system()),
      "Hello\nWorld");
  EXPECT_FALSE(text_extract::pdfglean_via_tool(SORVANTA_BIN_DIR "/pdfglean", dir.path() / "missing.pdf",
                                               platform::host_file_system()));
}

TEST(PdfgleanViaTool, TakesTextOnlyFromAStatusOfZero) {
  testsupport::TempDir dir;
  // Prints each argument followed by a bar, so the expected text shows exactly two: the path with
  // its space intact, and 20.
  const auto args = write_script(dir.path() / "args", "printf '%s|' \"$@\"\n");
  EXPECT_EQ(text_extract::pdfglean_via_tool(args, "/x/y z.pdf", platform::host_file_system()), "/x/y z.pdf|20|");

  // The text is printed before the exit, so only the status can be the reason for refusing it.
  const auto failing = write_script(dir.path() / "failing", "printf text; exit 1\n");
  EXPECT_FALSE(text_extract::pdfglean_via_tool(failing, "a.pdf", platform::host_file_system()));

  // printf turns octal 377 into the byte 0xFF, which UTF-8 does not allow and which comes back as
  // U+FFFD, the bytes EF BF BD. The trailing spaces are kept. The expected literal is split
  // because the hex escape would otherwise take the letter b as another digit.
  const auto invalid = write_script(dir.path() / "invalid", "printf 'a\\377b  '\n");
  EXPECT_EQ(text_extract::pdfglean_via_tool(invalid, "a.pdf", platform::host_file_system()),
            "a\xEF\xBF\xBD"
            "b  ");

  EXPECT_FALSE(text_extract::pdfglean_via_tool(dir.path() / "no-such-tool", "a.pdf", platform::host_file_system()));
}

}  // namespace
