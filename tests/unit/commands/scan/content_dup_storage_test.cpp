/*
 * Runs the content search, the duplicate finder and the storage analysis over small trees in
 * temporary folders. The first two stream results through an emitter, so their tests capture the
 * events and compare them with the returned summary, while the storage analysis returns its whole
 * result at once. Cancelling is done from inside the emitter callback, which ties it to an event
 * of the run instead of to timing, and each cancelled run has its own task id. The matching
 * functions beneath the search are also called directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/scan/analyze_storage.h"
#include "commands/scan/find_duplicates.h"
#include "commands/scan/search_file_content.h"
#include "commands/system/cancel_task.h"
#include "platform/executable.h"
#include "scan_support.h"
#include "support/pdf_maker.h"
#include "support/zip_maker.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

// Offsets are half-open and count characters of the original text, not bytes and not lower-cased
// characters. In "İİ invoice" the match lies at 5 once lower-cased, because each İ becomes two
// characters, but it must be reported as 3 to 10. When the term occurs twice, the first place is
// reported.
TEST(ContentSearch, LocatesInCharactersThroughCaseChanges) {
  struct Case {
    std::string text, term;
    std::uint64_t start, end;
  };
  const Case cases[] = {
      {"Pay the INVOICE and the invoice", "invoice", 8, 15},
      {"这是一份发票文件", "发票", 4, 6},
      {"İİ invoice", "invoice", 3, 10},  // İ lower-cases to two characters
      {"xİy", "i̇y", 1, 3},               // a match that starts inside a longer lower case
      {"ΟΔΟΣ ΟΔΟΣ", "οδος", 0, 4},       // a word-final capital sigma against a final sigma
  };
  for (const auto& c : cases) {
    const auto at = commands::locate_ignoring_case(c.text, c.term);
    ASSERT_TRUE(at) << c.text;
    EXPECT_EQ(at->first, c.start) << c.text;
    EXPECT_EQ(at->second, c.end) << c.text;
  }
  EXPECT_FALSE(commands::locate_ignoring_case("nothing here", "invoice"));
}

TEST(ContentSearch, LinesCrlfCapAndEncoding) {
  TempDir dir;
  write_file(dir.path() / "crlf.txt", "one\r\nthe Invoice\r\nlast\r");
  std::string many;
  for (int i = 0; i < 80; ++i) many += "invoice " + std::to_string(i) + "\n";
  write_file(dir.path() / "many.md", many);
  // The lone byte 0xE9 is not valid UTF-8. The whole file then gives no match, although the term
  // stands before that byte.
  write_file(dir.path() / "latin1.txt", "invoice caf\xe9\n");
  write_file(dir.path() / "tail.txt", "x\ninvoice\r");

  const auto crlf = commands::match_text_file(dir.path() / "crlf.txt", "invoice", platform::host_file_system());
  ASSERT_EQ(crlf.size(), 1u);
  // The "\r" of a CRLF ending is removed, and the original case is kept. "the " takes four
  // characters, hence the match from 4 to 11.
  EXPECT_EQ(crlf[0].line_content, "the Invoice");
  EXPECT_EQ(crlf[0].line_number, 2u);
  EXPECT_EQ(crlf[0].match_start, 4u);
  EXPECT_EQ(crlf[0].match_end, 11u);

  const auto capped = commands::match_text_file(dir.path() / "many.md", "invoice", platform::host_file_system());
  ASSERT_EQ(capped.size(), 50u);
  EXPECT_EQ(capped.back().line_number, 50u);

  EXPECT_TRUE(commands::match_text_file(dir.path() / "latin1.txt", "invoice", platform::host_file_system()).empty());
  const auto tail = commands::match_text_file(dir.path() / "tail.txt", "invoice", platform::host_file_system());
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail[0].line_content, "invoice\r");  // a lone "\r" at the end stays
}

TEST(ContentSearch, StreamsBatchesOf100OrMorePerFile) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "needle\n";
  for (int i = 0; i < 5; ++i) write_file(dir.path() / (std::to_string(i) + ".txt"), lines);
  // Holds the term but must not be searched, or the total would be 151.
  write_file(dir.path() / "skip.bin", "needle\n");
  scantest::Captured events;
  // The term is passed in upper case here, so the search itself has to ignore its case.
  const auto summary = commands::search_file_content(700010, dir.path().string(), "NEEDLE", std::nullopt, std::nullopt,
                                                     std::nullopt, events.emitter(), platform::host_file_system());
  EXPECT_EQ(summary.total, 150u);
  // A batch is sent once it holds at least 100 matches, and a file's matches are not split. Four
  // files of 30 reach 120, and the fifth leaves 30 for a last batch.
  EXPECT_EQ(events.sizes("content-search-partial", "results"), (std::vector<std::size_t>{120, 30}));
  EXPECT_FALSE(summary.cancelled);
}

TEST(ContentSearch, CancelMidWalkKeepsWhatWasReceived) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "needle\n";
  for (int i = 0; i < 60; ++i)
    write_file(dir.path() / ("d" + std::to_string(i % 6)) / (std::to_string(i) + ".txt"), lines);
  scantest::Captured events;
  const auto summary = commands::search_file_content(
      700011, dir.path().string(), "needle", std::nullopt, std::nullopt, std::nullopt,
      events.emitter([](const std::string&, const common::Json&) { commands::cancel_task(700011); }),
      platform::host_file_system());
  EXPECT_TRUE(summary.cancelled);
  std::uint64_t sent = 0;
  // Matches counted in the summary must all have been sent, even though the run was cut off.
  for (auto s : events.sizes("content-search-partial", "results")) sent += s;
  EXPECT_EQ(sent, summary.total);
  // A complete walk would find 60 x 40 = 2400 matches, so a smaller total shows that the cancel
  // took effect.
  EXPECT_LT(summary.total, 60u * 40u);
}

TEST(ContentSearch, OfficeAndPdfHitsGiveOneSnippetPerFile) {
  TempDir dir;
  // Long runs of text on both sides of the term make the snippet get cut at both ends.
  const std::string before(200, 'a');
  testsupport::write_zip(dir.path() / "plan.docx",
                         {{"word/document.xml", "<w:t>" + before + " Budget " + std::string(200, 'z') + "</w:t>"}});
  testsupport::write_pdf(dir.path() / "paper.pdf", {{"A budget paper"}});
  // Contains the term as plain text, yet a .doc file gives no match.
  write_file(dir.path() / "old.doc", "budget");
  // The PDF helper is looked up in bin beside the running test program, so it has to be built
  // there before this test runs.
  const auto helper = *platform::executable_dir() / "bin" / "pdfglean";

  const auto docx = commands::match_file_content(dir.path() / "plan.docx", "budget", helper,
                                                 platform::host_file_system());
  ASSERT_EQ(docx.size(), 1u);
  // A match in a document has no line, which is shown as 0.
  EXPECT_EQ(docx[0].line_number, 0u);
  // The snippet keeps 120 characters on each side of the six-letter term: 120 + 6 + 120 = 246. The
  // 120 before it are 119 letters and the space.
  EXPECT_EQ(docx[0].match_start, 120u);
  EXPECT_EQ(docx[0].match_end, 126u);
  EXPECT_EQ(docx[0].line_content.size(), 246u);

  const auto pdf = commands::match_file_content(dir.path() / "paper.pdf", "budget", helper,
                                                platform::host_file_system());
  ASSERT_EQ(pdf.size(), 1u);
  EXPECT_EQ(pdf[0].match_start, 2u);
  // Without a helper path a PDF gives an empty result, not an error.
  EXPECT_TRUE(
      commands::match_file_content(dir.path() / "paper.pdf", "budget", std::nullopt, platform::host_file_system())
          .empty());
  EXPECT_TRUE(
      commands::match_file_content(dir.path() / "old.doc", "budget", helper, platform::host_file_system()).empty());

  // Snippet offsets count characters too: two come before the term, so it spans 2 to 4, whatever
  // its length in bytes.
  const auto chinese = commands::container_fulltext_result("p", "n", "这是发票", "发票");
  ASSERT_TRUE(chinese);
  EXPECT_EQ(chinese->match_start, 2u);
  EXPECT_EQ(chinese->match_end, 4u);
}

namespace {

// Rebuilds the groups from the captured events in the order they arrived. Progress events are
// passed over, since only duplicates-partial carries groups.
std::vector<commands::DuplicateGroup> groups_of(const scantest::Captured& events) {
  std::vector<commands::DuplicateGroup> out;
  for (const auto& [name, payload] : events.events) {
    if (name != "duplicates-partial") continue;
    for (const auto& g : payload.at("groups")) {
      commands::DuplicateGroup group{g.at("size"), g.at("hash"), {}};
      for (const auto& f : g.at("files")) group.files.push_back({f.at("name"), f.at("path"), f.at("modified")});
      out.push_back(group);
    }
  }
  return out;
}

}  // namespace

// Three groups are expected: the two empty files, a1 with a2, and b1 with b2. The last two pairs
// share the size 4, so grouping by size alone would merge them.
TEST(FindDuplicates, EmptyFilesPairsOfOneSizeAndHardLinks) {
  TempDir dir;
  write_file(dir.path() / "e1.txt", "");
  write_file(dir.path() / "e2.txt", "");
  write_file(dir.path() / "a1.jpg", "aaaa");
  write_file(dir.path() / "sub/a2.jpeg", "aaaa");
  write_file(dir.path() / "b1.png", "bbbb");
  write_file(dir.path() / "b2.png", "bbbb");
  // Same size as the a and b files but unlike content, so it belongs to no group.
  write_file(dir.path() / "c.png", "cccc");
  // The next three repeat the content of a1.jpg but must be left out: a .bak file, one in a hidden
  // folder and one in node_modules. Counting them would push the group of a files past two.
  write_file(dir.path() / "a3.bak", "aaaa");
  write_file(dir.path() / ".hidden/a4.jpg", "aaaa");
  write_file(dir.path() / "node_modules/a5.jpg", "aaaa");
  write_file(dir.path() / "solo.pdf", "lonely pdf");
  // Two names for one file on disk are not duplicates, so this pair must not form a fourth group.
  fs::create_hard_link(dir.path() / "solo.pdf", dir.path() / "solo-link.pdf");

  scantest::Captured events;
  const auto summary = commands::find_duplicates(std::nullopt, dir.path().string(), events.emitter(),
                                                 platform::host_file_system());
  auto groups = groups_of(events);
  EXPECT_EQ(summary.total_groups, 3u);
  EXPECT_FALSE(summary.cancelled);
  ASSERT_EQ(groups.size(), 3u);
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.hash < b.hash; });
  std::vector<std::uint64_t> sizes;
  for (const auto& g : groups) {
    sizes.push_back(g.size);
    EXPECT_EQ(g.files.size(), 2u);
    EXPECT_EQ(g.hash.size(), 64u);
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::uint64_t>{0, 4, 4}));
  // A run started without a task id reports it as null in its events.
  for (const auto& [name, payload] : events.events) EXPECT_TRUE(payload.at("task_id").is_null());
}

TEST(FindDuplicates, CancelDuringWalkAndDuringHashing) {
  TempDir dir;
  // Each file holds one byte, "0" or "1", so all 520 share a size and none can be ruled out
  // without hashing. An uncancelled run would end with two groups.
  for (int i = 0; i < 520; ++i) write_file(dir.path() / (std::to_string(i) + ".txt"), std::to_string(i % 2));
  {
    scantest::Captured events;
    const auto summary = commands::find_duplicates(700020, dir.path().string(),
                                                   events.emitter([](const std::string&, const common::Json& p) {
                                                     if (p.at("phase") == "walk") commands::cancel_task(700020);
                                                   }),
                                                   platform::host_file_system());
    EXPECT_EQ(summary.total_groups, 0u);
    EXPECT_TRUE(summary.cancelled);
    // Once cancelled in the walk, the run must not go on to hashing. The default "" covers events
    // that have no phase.
    for (const auto& [name, payload] : events.events) EXPECT_NE(payload.value("phase", ""), "hash");
  }
  {
    scantest::Captured events;
    const auto summary = commands::find_duplicates(700021, dir.path().string(),
                                                   events.emitter([](const std::string& name, const common::Json& p) {
                                                     // The name is tested first because group events pass
                                                     // through the same callback, and only progress
                                                     // events are asked for their phase.
                                                     if (name == "duplicates-progress" && p.at("phase") == "hash")
                                                       commands::cancel_task(700021);
                                                   }),
                                                   platform::host_file_system());
    EXPECT_TRUE(summary.cancelled);
    // How many groups come out before the cancel is noticed is left open; the summary just has to
    // agree with what was sent.
    EXPECT_EQ(summary.total_groups, groups_of(events).size());
    EXPECT_EQ(events.events.front().second.at("candidates_total"), nullptr);
  }
}

TEST(AnalyzeStorage, CategoriesTopListAndRepeatedRoots) {
  TempDir dir;
  // Sizes run from 1 to 25 bytes, which add up to 325.
  for (int i = 1; i <= 25; ++i) write_file(dir.path() / (std::to_string(i) + ".jpg"), std::string(i, 'x'));
  write_file(dir.path() / ".hidden.txt", "abc");
  // Lies below five nested folders, one level beyond the depth of 5 passed below.
  write_file(dir.path() / "a/b/c/d/e/too-deep.mp4", "zzzz");

  const auto one = commands::analyze_roots({dir.path().string()}, 5, platform::host_file_system());
  ASSERT_EQ(one.largest_files.size(), 20u);
  EXPECT_EQ(one.largest_files.front().size, 25u);
  // The list holds at most 20 files, largest first, so sizes 25 down to 6 remain.
  EXPECT_EQ(one.largest_files.back().size, 6u);
  // The 3 extra bytes are .hidden.txt: a hidden file counts here.
  EXPECT_EQ(one.total_analyzed, 325u + 3u);
  ASSERT_EQ(one.categories.size(), 2u);  // image and text; the mp4 lies too deep
  for (const auto& c : one.categories) {
    if (c.kind == "image") EXPECT_EQ(c.label, "Image");
    if (c.kind == "text") EXPECT_EQ(c.count, 1u);
  }

  // A root given twice is counted twice. Each file then appears twice in the list, so its 20
  // places hold sizes 25 down to 16.
  const auto twice = commands::analyze_roots({dir.path().string(), dir.path().string()}, 5,
                                             platform::host_file_system());
  EXPECT_EQ(twice.total_analyzed, 2 * one.total_analyzed);
  ASSERT_EQ(twice.largest_files.size(), 20u);
  EXPECT_EQ(twice.largest_files[0].size, 25u);
  EXPECT_EQ(twice.largest_files[1].size, 25u);
  EXPECT_EQ(twice.largest_files[19].size, 16u);

  // With depth 0 not even the files directly in the root are counted.
  EXPECT_EQ(commands::analyze_roots({dir.path().string()}, 0, platform::host_file_system()).total_analyzed, 0u);
  // An empty list of roots is an error, not an empty analysis.
  const auto none = commands::analyze_storage(std::nullopt, std::vector<std::string>{}, std::nullopt,
                                              platform::host_file_system());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().to_string(), "analyze_storage: no scan root specified");
  EXPECT_EQ(commands::storage_label("nonsense"), "Other");
}
