// The helper programs' lookup: the resource folder first, then the executable's folder, each
// asked through the seam, with the executable's folder tried as each helper's rule says.
#include "services/helper_tool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "commands/icons/iconpeek_tool.h"
#include "platform/executable.h"
#include "platform/file_ops.h"
#include "services/pdfglean_tool.h"

namespace {

namespace fs = std::filesystem;
using commands::BesideExecutable;

// A seam on which only the chosen files exist; it records which paths were asked for.
class ChosenFiles final : public platform::FileSystem {
 public:
  explicit ChosenFiles(std::set<fs::path> present) : present_(std::move(present)) {}
  error::Result<struct stat, std::error_code> status(const fs::path& path, bool) override {
    asked.push_back(path);
    if (!present_.contains(path)) return error::err(std::make_error_code(std::errc::no_such_file_or_directory));
    struct stat st {};
    st.st_mode = S_IFREG | 0755;
    return st;
  }
  std::vector<fs::path> asked;

 private:
  std::set<fs::path> present_;
};

// A handle whose resolver answers "/resources", or fails.
class Resources final : public runtime::AppHandle {
 public:
  explicit Resources(bool resolves) : resolves_(resolves) {}
  void emit(std::string_view, const common::Json&) override {}
  void emit_text(std::string_view, const common::JsonText&) override {}
  std::optional<fs::path> resolve_resource(const fs::path& relative) override {
    if (!resolves_) return std::nullopt;
    return fs::path("/resources") / relative;
  }

 private:
  bool resolves_;
};

TEST(HelperToolPath, TheResourceFolderFirstThenTheExecutablesAsEachHelperSays) {
  const fs::path resource = "/resources/bin/tool";
  const fs::path beside = *platform::executable_dir() / "bin" / "tool";
  enum Where { None, Resource, Beside };
  struct Case {
    const char* what;
    BesideExecutable rule;
    bool resolves;
    std::set<fs::path> present;
    Where found;
    std::vector<fs::path> asked;
  };
  const Case cases[] = {
      {"both there", BesideExecutable::WhenMissing, true, {resource, beside}, Resource, {resource}},
      {"only beside", BesideExecutable::WhenMissing, true, {beside}, Beside, {resource, beside}},
      {"neither", BesideExecutable::WhenMissing, true, {}, None, {resource, beside}},
      {"no resource folder", BesideExecutable::WhenMissing, false, {beside}, Beside, {beside}},
      {"both there, strict", BesideExecutable::WhenUnresolved, true, {resource, beside}, Resource, {resource}},
      {"only beside, strict", BesideExecutable::WhenUnresolved, true, {beside}, None, {resource}},
      {"no resource folder, strict", BesideExecutable::WhenUnresolved, false, {beside}, Beside, {beside}},
      {"nothing, strict", BesideExecutable::WhenUnresolved, false, {}, None, {beside}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChosenFiles files(c.present);
    Resources app(c.resolves);
    const auto found = commands::helper_tool_path(app, "tool", c.rule, files);
    const std::optional<fs::path> expected = c.found == Resource ? std::optional(resource)
                                             : c.found == Beside ? std::optional(beside)
                                                                 : std::nullopt;
    EXPECT_EQ(found, expected);
    EXPECT_EQ(files.asked, c.asked);
  }
}

// The icon helper falls back beside the executable when the resource folder lacks it; the PDF
// helper only when there is no resource folder.
TEST(HelperToolPath, IconpeekAndPdfglean) {
  const fs::path dir = *platform::executable_dir() / "bin";
  ChosenFiles files({dir / "iconpeek", dir / "pdfglean"});
  Resources app(true);
  EXPECT_EQ(commands::iconpeek_tool_path(app, files), dir / "iconpeek");
  EXPECT_EQ(commands::pdfglean_tool_path(app, files), std::nullopt);
  Resources none(false);
  EXPECT_EQ(commands::pdfglean_tool_path(none, files), dir / "pdfglean");
}

}  // namespace
