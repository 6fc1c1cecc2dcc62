/*
 * Fixes in tables three rules that look at names alone and never at the disk. classify_kind takes
 * a path and whether it is a folder, infer_kind takes a bare name, and should_skip_dir decides
 * which folders a scan leaves out. The two kind rules differ on purpose in these tables: x.c is
 * "text" for the first and "code" for the second, and server.log is "log" and then "text", so one
 * cannot stand in for the other.
 */
#include "services/file_kinds.h"

#include <gtest/gtest.h>

namespace {

using commands::classify_kind;
using commands::infer_kind;
using commands::should_skip_dir;

struct ClassifyCase {
  std::string_view path;
  bool is_dir;
  std::string_view kind;
};

TEST(ClassifyKind, KindOfPathByExtension) {
  // Being a folder outranks the extension. Otherwise the part after the last dot decides, so
  // backup.tar.gz goes by "gz". A dot at the very start does not begin an extension, which makes
  // .env "other" but prod.env "text".
  const ClassifyCase cases[] = {
      {"/a/Photo.JPG", false, "image"},
      {"/a/Photo.JPG", true, "folder"},
      {"/a/README", true, "folder"},
      {"backup.tar.gz", false, "archive"},
      {"notes.", false, "other"},
      {"Makefile", false, "other"},
      {".env", false, "other"},
      {"/srv/.profile", false, "other"},
      {"prod.env", false, "text"},
      {"report.Pdf", false, "pdf"},
      {"data.sqlite3", false, "database"},
      {"lib.dylib", false, "app"},
      {"x.c", false, "text"},
      {"x.h", false, "text"},
      {"/dir.zip/README", false, "other"},  // only the final component counts
      {"/a/clip.3GP", false, "video"},
      {"/a/song.opus", false, "audio"},
      {"/a/pic.avif", false, "image"},
      {"/a/server.log", false, "log"},
      {"/a/sheet.et", false, "spreadsheet"},
      {"/a/slides.dps", false, "presentation"},
      {"/a/doc.wps", false, "word"},
      {"/a/a.ofd", false, "ofd"},
      {"/a/a.xps", false, "xps"},
      {"/a/setup.EXE", false, "app"},
      {"/a/pkg.zst", false, "archive"},
      {"/a/photo.jpg/", false, "image"},  // trailing separator
      {"/a/x.\xff", false, "other"},      // not UTF-8: U+FFFD is no extension
      {"/a/x.markdown", false, "other"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_kind(c.path, c.is_dir), c.kind) << c.path << " is_dir=" << c.is_dir;
  }
}

struct InferCase {
  std::string_view name;
  std::string_view kind;
};

TEST(InferKind, KindOfBareName) {
  // A name without a dot is looked up as if it were an extension, so "go" is code and "md" is
  // text. Letter case is ignored, as Main.SWIFT and style.LESS show.
  const InferCase cases[] = {
      {"Main.SWIFT", "code"},
      {"index.html", "config"},
      {"server.log", "text"},
      {"photo.heif", "other"},
      {"archive.tgz", "other"},
      {"go", "code"},
      {"md", "text"},
      {"notes.markdown", "other"},
      {".bashrc", "other"},
      {"style.LESS", "config"},
      {"a.", "other"},
      {"x.db", "other"},
      {"lib.dylib", "other"},
      {"clip.webm", "video"},
      {"song.flac", "audio"},
      {"deck.pptx", "presentation"},
      {"x.c", "code"},
      {"x.h", "code"},
      {"data.csv", "spreadsheet"},
      {"a.7z", "archive"},
      {"Photo.JPEG", "image"},
      {"report.PDF", "pdf"},
      {"letter.docx", "word"},
      {"app.exe", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(infer_kind(c.name), c.kind) << c.name;
}

struct SkipCase {
  std::string_view name;
  bool skip;
};

TEST(ShouldSkipDir, FolderNamesScansDoNotEnter) {
  // Whole names must match exactly, so Node_Modules is entered although node_modules is not.
  // Endings match in any case, as with MyPlugin.PLUGIN, but need their dot: "app" and "apps" are
  // ordinary folders. "proc" and "Proc" are both skipped, "PROC" is not.
  const SkipCase cases[] = {
      {".git", true},
      {"node_modules", true},
      {"Photos.app", true},
      {"Foo.Framework", true},
      {"MyPlugin.PLUGIN", true},
      {"Volumes", true},
      {"Program Files (x86)", true},
      {"$RECYCLE.BIN", true},
      {"proc", true},
      {"Proc", true},
      {"x.docset", true},
      {"Widget.wdgt", true},
      {"library", false},
      {"Node_Modules", false},
      {"apps", false},
      {"Documents", false},
      {"", false},
      {"PROC", false},
      {"app", false},
      {"Build", false},
  };
  for (const auto& c : cases) EXPECT_EQ(should_skip_dir(c.name), c.skip) << c.name;
}

}  // namespace
