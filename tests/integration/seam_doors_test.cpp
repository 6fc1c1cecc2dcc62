// Every body opens files through the seam it is given: failing the seam's open fails the body.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "commands/files/calculate_hash.h"
#include "commands/files/read_text_file.h"
#include "commands/index/get_index_log.h"
#include "commands/index/index_build_log.h"
#include "commands/scan/find_duplicates.h"
#include "commands/scan/search_file_content.h"
#include "commands/zip/compress.h"
#include "pdf_meta/pdf_metadata.h"
#include "support/fault_fs.h"
#include "support/pdf_maker.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"
#include "text_extract/zip_xml.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Call;
using testsupport::FaultFs;
using testsupport::outcome;
using testsupport::write_file;

TEST(SeamDoors, EachBodyThatOpensAFileFailsWhenTheSeamRefusesTheOpen) {
  testsupport::TempDir dir;
  const fs::path root = dir.path();
  write_file(root / "notes.txt", "the budget\n");
  write_file(root / "copies/a.pdf", "same bytes");
  write_file(root / "copies/b.pdf", "same bytes");
  write_file(root / commands::kIndexLogName, "[time] Index complete\n");
  testsupport::write_zip(root / "plan.docx", {{"word/document.xml", "<w:t>budget</w:t>"}});
  testsupport::write_pdf(root / "paper.pdf", {{"budget"}});

  const struct {
    const char* what;
    Call call;
    std::function<std::string(FaultFs&)> run;
    std::string through;  // what the body answers when the seam lets it through
  } cases[] = {
      {"calculate_hash", Call::OpenRegular,
       [&](FaultFs& files) {
         return outcome(commands::calculate_hash((root / "notes.txt").string(), "sha256", files));
       },
       "ok"},
      {"read_text_file", Call::OpenRegular,
       [&](FaultFs& files) { return outcome(commands::read_text_file((root / "notes.txt").string(), files)); }, "ok"},
      {"get_index_log", Call::OpenRegular,
       [&](FaultFs& files) {
         auto log = commands::get_index_log(root.string(), files);
         return log ? log.value() : log.error();
       },
       "[time] Index complete"},
      {"the index log written", Call::OpenForWriting,
       [&](FaultFs& files) {
         fs::remove(root / "log" / commands::kIndexLogName);
         fs::create_directories(root / "log");
         { commands::IndexBuildLog log(root / "log", files); }
         return std::string(fs::exists(root / "log" / commands::kIndexLogName) ? "ok" : "no log");
       },
       "ok"},
      {"a content search", Call::OpenWalkedIn,
       [&](FaultFs& files) {
         return std::to_string(commands::match_text_file(root / "notes.txt", "budget", files).size()) + " found";
       },
       "1 found"},
      {"an office document's text", Call::OpenRegular,
       [&](FaultFs& files) {
         auto text = text_extract::extract_zip_xml_text(root / "plan.docx", doc_types::DocumentKind::Word, files);
         return std::string(text ? "text" : "none");
       },
       "text"},
      {"a PDF's metadata", Call::OpenRegular,
       [&](FaultFs& files) {
         return std::string(pdf_meta::extract_pdf_metadata(root / "paper.pdf", files) ? "metadata" : "none");
       },
       "metadata"},
      {"find_duplicates", Call::OpenWalkedIn,
       [&](FaultFs& files) {
         const auto summary = commands::find_duplicates(std::nullopt, (root / "copies").string(), commands::NoEvents(),
                                                        files);
         return std::to_string(summary.total_groups) + " groups";
       },
       "1 groups"},
      {"compress", Call::CreateTemporary,
       [&](FaultFs& files) {
         return outcome(commands::compress({(root / "notes.txt").string()}, (root / "out.zip").string(), files));
       },
       "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultFs through;
    EXPECT_EQ(c.run(through), c.through);
    FaultFs refusing;
    refusing.fail_every(c.call, EIO);
    EXPECT_NE(c.run(refusing), c.through);
    EXPECT_GE(refusing.count(c.call), 1u);
  }
}

}  // namespace
