// Every body opens files through the seam it is given: failing the seam's call fails the body.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "commands/classify/ai_model_status.h"
#include "commands/files/calculate_hash.h"
#include "commands/files/read_text_file.h"
#include "commands/index/get_index_log.h"
#include "commands/index/index_build_log.h"
#include "commands/scan/find_duplicates.h"
#include "commands/icons/icon_cache_key.h"
#include "commands/scan/search_file_content.h"
#include "commands/zip/compress.h"
#include "commands/zip/decompress.h"
#include "pdf_meta/pdf_metadata.h"
#include "platform/names.h"
#include "services/json_file_store.h"
#include "support/fault_fs.h"
#include "support/index_fixture.h"
#include "support/pdf_maker.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"
#include "text_extract/zip_xml.h"
#include "vector_index/database_files.h"
#include "vector_index/model_files.h"
#include "vector_index/ort_runtime.h"
#include "vector_index/tokenizer.h"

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
  // Two files with equal contents form the single group that find_duplicates is expected to count.
  write_file(root / "copies/a.pdf", "same bytes");
  write_file(root / "copies/b.pdf", "same bytes");
  // The file ends in a newline, while the answer expected from get_index_log below has none.
  write_file(root / commands::kIndexLogName, "[time] Index complete\n");
  testsupport::write_zip(root / "plan.docx", {{"word/document.xml", "<w:t>budget</w:t>"}});
  testsupport::write_pdf(root / "paper.pdf", {{"budget"}});
  testsupport::write_zip(root / "notes.zip", {{.name = "a/notes.txt", .content = "the budget"}});
  write_file(root / "lib" / std::string(platform::kHost.ort_library_names[0]), "not loaded here");
  // HOME is set before the model folder is asked for, so a folder derived from HOME lies in the
  // test folder and the user's own files stay out of it.
  testsupport::ScopedEnv home("HOME", root.c_str());
  // These 11 characters are the "11 bytes" expected from the model status.
  write_file(vector_index::get_model_dir() / vector_index::kModelFileName, "model bytes");

  // Each row names the seam call to refuse, a body that turns its result into text, and the text
  // of a good run. A body runs twice in the same folder, so one whose output could be mistaken for
  // the second run's removes it first.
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
         // The text itself is returned on success, so the row also shows that the right log was
         // read.
         auto log = commands::get_index_log(root.string(), files);
         return log ? log.value() : log.error();
       },
       "[time] Index complete"},
      {"the index log written", Call::OpenForWriting,
       [&](FaultFs& files) {
         // The log of the first run is removed, or its presence would make the refused run look
         // like a success.
         fs::remove(root / "log" / commands::kIndexLogName);
         fs::create_directories(root / "log");
         { commands::IndexBuildLog log(root / "log", files); }
         // The log object has left its scope by now. No result is asked of it, so whether the file
         // exists is what tells a written log from a refused one.
         return std::string(fs::exists(root / "log" / commands::kIndexLogName) ? "ok" : "no log");
       },
       "ok"},
      {"a content search", Call::OpenWalkedIn,
       [&](FaultFs& files) {
         // The search hands back matches and no error, so their number is what shows a refusal:
         // one line of notes.txt holds the word.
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
         // The search is limited to copies, so the other files in the test folder cannot add
         // groups.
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
      {"decompress, its folder", Call::OpenContained,
       [&](FaultFs& files) {
         // The folder of the run before is removed, so each run has to make and open it anew. The
         // next row runs the same extraction but fails the temporary files.
         fs::remove_all(root / "out");
         return outcome(commands::decompress((root / "notes.zip").string(), (root / "out").string(), files));
       },
       "ok"},
      {"decompress, its files", Call::CreateTemporary,
       [&](FaultFs& files) {
         fs::remove_all(root / "out");
         return outcome(commands::decompress((root / "notes.zip").string(), (root / "out").string(), files));
       },
       "ok"},
      {"the model's size", Call::Status,
       [&](FaultFs& files) { return std::to_string(ai_classify::ai_model_status(files).model_size) + " bytes"; },
       "11 bytes"},
      {"the icon of a volume root", Call::Mounts,
       [&](FaultFs& files) { return commands::icon_cache_key("/", 32, files); }, "volroot:/@32"},
      {"the tokenizer", Call::OpenRegular,
       [&](FaultFs& files) {
         return std::string(vector_index::Tokenizer::from_file(testsupport::test_models_dir() / "tokenizer.json", files)
                                ? "loaded"
                                : "not loaded");
       },
       "loaded"},
      {"the ONNX Runtime library", Call::Status,
       [&](FaultFs& files) {
         // The file in lib has the right name but is no library, so this row covers finding it by
         // name and not loading it.
         return std::string(vector_index::find_ort_library({root / "lib"}, files) ? "found" : "not found");
       },
       "found"},
      {"the names of an index database", Call::Status,
       [&](FaultFs& files) { return outcome(vector_index::refuse_taken_names(root / "index.db", files)); }, "ok"},
      {"a store's lock across processes", Call::LockFile,
       [&](FaultFs& files) {
         const auto saved = commands::JsonFileStore(files, root / "list.json", "the list").save(std::vector<int>{1});
         return saved ? std::string("ok") : saved.error();
       },
       "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A run without faults comes first. It proves that the prepared files suffice, so a different
    // answer in the second run comes from the refusal.
    FaultFs through;
    EXPECT_EQ(c.run(through), c.through);
    FaultFs refusing;
    refusing.fail_every(c.call, EIO);
    // Only a difference is asked for, since the bodies report a failure in their own ways: an
    // error text, a count of zero or "none". A body that opened its file past the seam would give
    // the same answer again and fail here.
    EXPECT_NE(c.run(refusing), c.through);
    // The count shows that the body really made this call, and did not fail for some other reason
    // before reaching it.
    EXPECT_GE(refusing.count(c.call), 1u);
  }
}

TEST(SeamDoors, AnIndexReadsTheStampsOfItsFilesThroughItsSeam) {
  testsupport::TempDir dir;
  const fs::path a = dir.path() / "a.txt", b = dir.path() / "b.txt";
  write_file(a, "alpha text");
  write_file(b, "beta text");
  // The index shares this object with the test, so a fault added after opening still reaches it.
  auto files = std::make_shared<FaultFs>();
  auto index = testsupport::open_test_index(dir.path() / "index.db", true, files);
  ASSERT_TRUE(index) << outcome(index);
  // The fault is set once the index is open, so opening is not disturbed. It refuses the status of
  // b.txt alone; an empty error code lets a call through.
  files->fail_when(Call::Status, [&](const fs::path& path, const fs::path&) {
    return path == b ? std::error_code(EIO, std::generic_category()) : std::error_code();
  });
  auto stored = index.value()->index_files_batch({{a, "alpha text", "plain"}, {b, "beta text", "plain"}});
  ASSERT_TRUE(stored) << outcome(stored);
  EXPECT_EQ(stored->first, 1u) << "the file whose status the seam refused is left out";
  // The stamp of a.txt was stored and still matches, so it needs no work. b.txt has no entry, and
  // a status that is still refused must not make it count as up to date.
  EXPECT_EQ(index.value()->filter_files_needing_fulltext({a, b}), std::vector<fs::path>{b});
}

}  // namespace
