// The classification run: rules, the semantic stage through a planted index, progress,
// failed batches, small-plan grouping, the month strategy and the plan read back.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <tuple>

#include "ai_classify/classify_run.h"
#include "ai_classify/file_embedding.h"
#include "ai_classify/month.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "support/fake_semantic_index.h"
#include "support/index_fixture.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using ai_classify::ClassifyPlan;
using ai_classify::FileTriple;
using testsupport::FakeSemanticIndex;

using Report = std::tuple<std::uint64_t, std::uint64_t, std::string>;

// Collects progress reports from any thread.
struct ProgressLog {
  std::mutex mutex;
  std::vector<Report> all;
  // The returned function holds a pointer to this log, so the log must outlive the run that
  // reports to it.
  ai_classify::ProgressFn fn() {
    return [this](std::uint64_t processed, std::uint64_t total, std::string_view phase) {
      std::lock_guard lock(mutex);
      // The phase is copied because the view need not stay valid after the call.
      all.emplace_back(processed, total, std::string(phase));
    };
  }
  // The processed counts of one phase, sorted because reports from several threads may arrive out
  // of order. It takes no lock, so call it after the run has returned.
  std::vector<std::uint64_t> counts(const std::string& phase) {
    std::vector<std::uint64_t> out;
    for (const auto& [processed, total, p] : all) {
      if (p == phase) out.push_back(processed);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The name is the last part of the path. Nothing is created on disk, so a made-up path stands for
// a file whose content and date cannot be read.
FileTriple listed_file(const std::string& path, const std::string& kind = "other") {
  return {path, fs::path(path).filename().string(), kind};
}

// `n` documents that no rule settles.
std::vector<FileTriple> plain_documents(std::size_t n, const std::string& folder = "/data/docs") {
  std::vector<FileTriple> files;
  for (std::size_t i = 0; i < n; ++i) files.push_back(listed_file(fmt::format("{}/doc{}.pdf", folder, i), "pdf"));
  return files;
}

// Runs the classifier with defaults that suit most tests: no index means no semantic stage, and an
// empty progress function means no reports. Fewer than 50 files come back grouped under top-level
// keys, so tests that look for "parent/child" keys need longer lists.
ClassifyPlan classify(std::vector<FileTriple> files, const ai_classify::SemanticIndex* index = nullptr,
                      std::string_view strategy = "by-type", const ai_classify::ProgressFn& progress = {}) {
  return ai_classify::classify_files(std::move(files), strategy, index, std::nullopt, progress,
                                     platform::host_file_system());
}

// Searches the categories alone, so a protected or unclassified file gives null, and `key` is then
// left as it was. The result points into `plan` and is valid only as long as the plan is.
const ai_classify::ClassifyItem* item_of(const ClassifyPlan& plan, const std::string& path,
                                         std::string* key = nullptr) {
  for (const auto& [k, items] : plan.categories) {
    for (const auto& item : items) {
      if (item.file_path == path) {
        if (key) *key = k;
        return &item;
      }
    }
  }
  return nullptr;
}

// The counts expected from a report after each `every` files and one at the end: 50 and 130 give
// 50, 100, 130. The loop stops below `total`, so an exact multiple is not listed twice: 64 and 128
// give 64, 128.
std::vector<std::uint64_t> report_steps(std::uint64_t every, std::uint64_t total) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t n = every; n < total; n += every) out.push_back(n);
  out.push_back(total);
  return out;
}

// An index is passed to show that it is not asked for file vectors. The average must be a plain 0,
// where dividing 0 by 0 files would give NaN.
TEST(ClassifyRun, EmptyListGivesTheEmptyPlanWithoutProgress) {
  ProgressLog reports;
  FakeSemanticIndex index;
  const auto plan = classify({}, &index, "by-type", reports.fn());
  EXPECT_TRUE(plan.categories.empty());
  EXPECT_EQ(plan.total_files, 0u);
  EXPECT_EQ(plan.confidence_avg, 0.0f);
  EXPECT_TRUE(reports.all.empty());
  EXPECT_EQ(index.file_batches, 0u);
}

TEST(ClassifyRun, WithoutAnIndexRulesAndFallbackPlaceEveryFile) {
  // With the four files below this makes 51, above the size at which plans are grouped, so the
  // two-level keys stay.
  auto files = plain_documents(47);
  files.push_back(listed_file("/data/notes.txt", "text"));
  files.push_back(listed_file("/data/README"));
  files.push_back(listed_file("/data/IMG_1.jpg", "image"));
  files.push_back(listed_file("/data/proj/.git/HEAD"));
  const auto plan = classify(files);

  struct Case {
    std::string path, key, id, tag, target;
    float confidence;
    std::string reason;
  };
  // The text file and README carry reasons that mention the missing model, while the image is
  // settled by its extension and has the same reason with or without an index.
  const Case cases[] = {
      {"/data/notes.txt", "个人生活/个人随笔", "personal", "个人随笔", "/data/个人生活/个人随笔", 0.4f,
       "File type (model not loaded)"},
      {"/data/README", "待分类", "pending", "待分类", "/data/待分类", 0.5f, "Type inference (model not loaded)"},
      {"/data/IMG_1.jpg", "媒体设计/图片媒体", "media_files", "图片媒体", "/data/媒体设计/图片媒体", 0.95f,
       "File extension"},
  };
  for (const auto& c : cases) {
    std::string key;
    const auto* item = item_of(plan, c.path, &key);
    ASSERT_NE(item, nullptr) << c.path;
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(item->category, c.key);
    EXPECT_EQ(item->category_id, c.id);
    EXPECT_EQ(item->tag, c.tag);
    EXPECT_EQ(item->target_folder, c.target);
    EXPECT_EQ(item->confidence, c.confidence);
    EXPECT_EQ(item->reason, c.reason);
  }
  // The file under .git is kept out of the categories but still counts in total_files: 47 + 4 =
  // 51.
  ASSERT_EQ(plan.protected_items.size(), 1u);
  EXPECT_EQ(plan.protected_items[0].protection_reason, "Dev environment directory (.git)");
  EXPECT_EQ(plan.total_files, 51u);
  EXPECT_EQ(plan.category_ids.size(), plan.categories.size());
  EXPECT_EQ(plan.category_ids.at("媒体设计/图片媒体"), "media_files");
  // The 47 documents and README.
  EXPECT_EQ(plan.categories.at("待分类").size(), 48u);
  // The comparison below is exact and float addition depends on order, so the confidences are
  // added as the run adds them. The protected file has no share in the average, which leaves 50
  // files.
  float sum = 0.0f;  // in placing order
  for (const float c : std::vector<float>(47, 0.5f)) sum += c;
  for (const float c : {0.4f, 0.5f, 0.95f}) sum += c;
  EXPECT_EQ(plan.confidence_avg, sum / 50.0f);
}

TEST(ClassifyRun, SmallPlansAreGroupedUpToFortyNineFilesProtectedIncluded) {
  struct Case {
    std::size_t documents;
    bool with_protected;
    bool grouped;
  };
  // Two more files join the documents, and a protected one where asked: 47 + 2 = 49 is grouped and
  // 48 + 2 = 50 is not. 46 + 2 + 1 = 49 and 47 + 2 + 1 = 50 show that the protected file counts
  // towards the limit.
  const Case cases[] = {{47, false, true}, {48, false, false}, {46, true, true}, {47, true, false}};
  for (const auto& c : cases) {
    auto files = plain_documents(c.documents);
    files.push_back(listed_file("/data/Invoice_May.pdf", "pdf"));
    files.push_back(listed_file("/data/photo.png", "image"));
    if (c.with_protected) files.push_back(listed_file("/etc/hosts"));
    const auto plan = classify(files);
    SCOPED_TRACE(files.size());
    if (c.grouped) {
      // The invoice, the photo and the documents each end under one top-level key.
      EXPECT_EQ(plan.categories.size(), 3u);
      ASSERT_TRUE(plan.categories.contains("工作办公"));
      const auto& item = plan.categories.at("工作办公").at(0);
      EXPECT_EQ(item.category, "工作办公");
      EXPECT_EQ(item.tag, "工作办公");
      EXPECT_EQ(item.category_id, "work");
      EXPECT_EQ(item.target_folder, "/data/工作办公");
      EXPECT_EQ(item.reason, "Filename keyword");
      EXPECT_EQ(plan.category_ids.at("媒体设计"), "media");
      EXPECT_EQ(plan.category_ids.at("待分类"), "pending");
    } else {
      EXPECT_TRUE(plan.categories.contains("工作办公/财务报销"));
      EXPECT_EQ(plan.category_ids.at("工作办公/财务报销"), "finance");
      EXPECT_EQ(plan.categories.at("工作办公/财务报销").at(0).tag, "财务报销");
    }
  }
}

// Calls the grouping step directly with keys in several forms. Five keys become three: the two
// work keys merge, "Misc" joins the pending files, and the part before the slash is kept even when
// it is "兜底". The ids are filled afterwards because they follow the merged keys.
TEST(ClassifyRun, GroupingMergesDisplayNamesChildNamesAndUnknownKeys) {
  ClassifyPlan plan;
  ai_classify::ClassifyItem item;
  item.file_path = "/d/a";
  plan.categories["工作办公/财务报销"] = {item};
  plan.categories["技术文档"] = {item};
  plan.categories["兜底/待分类"] = {item};
  plan.categories["Misc"] = {item};
  plan.categories["待分类"] = {item};
  ai_classify::group_small_plan(plan);
  ai_classify::fill_category_ids(plan);
  EXPECT_EQ(plan.categories.size(), 3u);
  EXPECT_EQ(plan.categories.at("工作办公").size(), 2u);
  EXPECT_EQ(plan.categories.at("兜底").size(), 1u);
  EXPECT_EQ(plan.categories.at("待分类").size(), 2u);
  EXPECT_EQ(plan.category_ids.at("兜底"), "uncategorized");
  // The item came with a file path and no target, so grouping must have built the folder from the
  // path's parent and the new key.
  EXPECT_EQ(plan.categories.at("待分类").at(0).target_folder, "/d/待分类");
}

TEST(ClassifyRun, SemanticStageDecidesWhatTheRulesLeaveOpen) {
  FakeSemanticIndex index;
  index.place("archive.zip", "finance");
  // 60 documents, an image and an archive make 62 files, too many for grouping.
  auto files = plain_documents(60);
  files.push_back(listed_file("/data/IMG_1.jpg", "image"));
  files.push_back(listed_file("/data/archive.zip", "archive"));
  ProgressLog reports;
  const auto plan = classify(files, &index, "by-topic", reports.fn());

  std::string key;
  const auto* archive = item_of(plan, "/data/archive.zip", &key);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(key, "工作办公/财务报销");
  EXPECT_EQ(archive->category_id, "finance");
  EXPECT_EQ(archive->reason, fmt::format("Semantic classification ({})", ai_classify::match_text(archive->confidence)));
  EXPECT_EQ(item_of(plan, "/data/IMG_1.jpg", &key)->reason, "File extension");
  // zero vectors score 0: below the low threshold
  const auto* doc = item_of(plan, "/data/docs/doc0.pdf", &key);
  EXPECT_EQ(key, "待分类");
  EXPECT_TRUE(doc->reason.starts_with("Match too low (Match ")) << doc->reason;
  // The image was settled by a rule, so 61 of the 62 files reach the index. They fit in one batch
  // of 64, which gives a single encode report, while extraction also reports at 50.
  EXPECT_EQ(index.file_texts.size(), 61u);
  EXPECT_EQ(reports.counts("encode"), (std::vector<std::uint64_t>{61}));
  EXPECT_EQ(reports.counts("extract"), (std::vector<std::uint64_t>{50, 61}));
}

TEST(ClassifyRun, ProgressCountsAcrossBatchAndWindowBoundaries) {
  // 130 files cross two batch boundaries; the second size runs past the end of one text window, so
  // batches and reports are also checked across that edge.
  for (const std::size_t n : {std::size_t{130}, ai_classify::kTextWindow + 76}) {
    FakeSemanticIndex index;
    ProgressLog reports;
    const auto plan = classify(plain_documents(n), &index, "by-type", reports.fn());
    SCOPED_TRACE(n);
    EXPECT_EQ(reports.counts("encode"), report_steps(64, n));
    EXPECT_EQ(reports.counts("extract"), report_steps(50, n));
    // The total is the whole list in both phases, not the size of the current window or batch.
    for (const auto& [processed, total, phase] : reports.all) EXPECT_EQ(total, n);
    // 130 files give batches of 64, 64 and 2. A short batch is allowed at the end alone, so a
    // window edge must not cut one.
    std::vector<std::size_t> sizes(n / 64, 64);
    if (n % 64 != 0) sizes.push_back(n % 64);
    EXPECT_EQ(index.batch_sizes, sizes);
    EXPECT_EQ(plan.categories.at("待分类").size(), n);
  }
}

TEST(ClassifyRun, LongListsAreReadOneWindowAtATime) {
  // Two full windows and a third of 10 files.
  const std::size_t n = ai_classify::kTextWindow * 2 + 10;
  FakeSemanticIndex index;
  ProgressLog reports;
  classify(plain_documents(n), &index, "by-type", reports.fn());
  // Files of the second window are read only after the first window's batches went to the engine.
  const auto position = [&](std::uint64_t processed, const std::string& phase) {
    const auto& all = reports.all;
    const auto at = std::find(all.begin(), all.end(), Report{processed, n, phase}) - all.begin();
    EXPECT_LT(at, static_cast<std::ptrdiff_t>(all.size())) << phase << " " << processed;
    return at;
  };
  // Encode reports come every 64 files, so looking them up at one and two windows needs
  // kTextWindow to be a multiple of 64.
  const std::uint64_t window = ai_classify::kTextWindow;
  // The first multiple of 50 past the window: a window of 1000 would give 1050. A report at the
  // window's own size could still belong to the first window.
  const std::uint64_t first_report_of_second_window = (window / 50 + 1) * 50;
  EXPECT_LT(position(window, "encode"), position(first_report_of_second_window, "extract"));
  EXPECT_LT(position(2 * window, "encode"), position(n, "extract"));
  EXPECT_LT(position(n, "extract"), position(n, "encode"));
}

TEST(ClassifyRun, AFailedOrShortBatchEndsInUnclassifiedAndTheRunGoesOn) {
  // Runs once with a batch that fails and once with one that returns too few vectors. The
  // conditional below yields the field itself, so 2 is stored in just one of them.
  for (const bool short_answer : {false, true}) {
    FakeSemanticIndex index;
    (short_answer ? index.short_batch : index.fail_batch) = 2;
    auto files = plain_documents(130);
    const auto plan = classify(files, &index);
    // Batch 2 holds files 64 to 127 of the 130. A short answer discards the whole batch, since it
    // is not known to match its files.
    ASSERT_EQ(plan.unclassified.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
      const auto& item = plan.unclassified[i];
      EXPECT_EQ(item.file_path, files[64 + i].path);
      EXPECT_EQ(item.file_name, files[64 + i].name);
      EXPECT_EQ(item.reason, "File encoding failed");
      EXPECT_EQ(item.confidence, 0.0f);
      EXPECT_TRUE(item.category.empty() && item.category_id.empty() && item.tag.empty() && item.target_folder.empty());
      EXPECT_FALSE(item.is_protected);
    }
    // Batch 1 and the last batch still count: 64 + 2 = 66.
    EXPECT_EQ(plan.categories.at("待分类").size(), 66u);
    EXPECT_EQ(plan.total_files, 130u);
    const float first = plan.categories.at("待分类").front().confidence;
    float sum = 0.0f;
    for (const auto& item : plan.categories.at("待分类")) sum += item.confidence;
    // Unclassified files count in total_files but not in the average, so their zeros do not pull
    // it down.
    EXPECT_EQ(plan.confidence_avg, sum / 66.0f);
    // A zero vector still gets a confidence above 0, so the average compared above is not
    // trivially 0.
    EXPECT_GT(first, 0.0f);
  }
}

// When the category prototypes cannot be made, the run must look as if no index had been given: no
// progress, no file batches and the "model not loaded" reasons.
TEST(ClassifyRun, FailedPrototypesLeaveTheRunWithoutTheModel) {
  FakeSemanticIndex index;
  index.fail_prototypes = true;
  ProgressLog reports;
  auto files = plain_documents(49);
  files.push_back(listed_file("/data/notes.txt", "text"));
  const auto plan = classify(files, &index, "by-type", reports.fn());
  EXPECT_TRUE(reports.all.empty());
  EXPECT_EQ(index.file_batches, 0u);
  EXPECT_EQ(item_of(plan, "/data/notes.txt")->reason, "File type (model not loaded)");
  EXPECT_EQ(item_of(plan, "/data/docs/doc3.pdf")->reason, "Type inference (model not loaded)");
}

// A text is the file name, a space and the content. Stored text wins over the file on disk, and
// the cut applies to the content without the name.
TEST(ClassifyRun, ClassificationTextPrefersStoredTextThenTheFileCutTo1200Characters) {
  testsupport::TempDir dir;
  const auto extracted = dir.path() / "long.txt";
  testsupport::write_file(extracted, std::string(5000, 'x'));
  const auto stored = dir.path() / "kept.txt";
  testsupport::write_file(stored, "file words");
  FakeSemanticIndex index;
  index.stored_texts[stored.string()] = "stored words";
  auto files = plain_documents(2);
  files.push_back(listed_file(extracted.string(), "text"));
  files.push_back(listed_file(stored.string(), "text"));
  classify(files, &index);
  ASSERT_EQ(index.file_texts.size(), 4u);
  // This document does not exist, so nothing follows the space.
  EXPECT_EQ(index.file_texts[0], "doc0.pdf ");
  EXPECT_EQ(index.file_texts[2], "long.txt " + std::string(1200, 'x'));
  EXPECT_EQ(index.file_texts[3], "kept.txt stored words");
}

TEST(ClassifyRun, OnlyByTimeRunsTheMonthStrategy) {
  // The strategy is compared exactly, so "By-Time" does not select months. A single file makes a
  // grouped plan, hence the top-level key.
  for (const char* strategy : {"by-type", "by-topic", "", "By-Time"}) {
    const auto plan = classify({listed_file("/data/IMG_1.jpg", "image")}, nullptr, strategy);
    EXPECT_TRUE(plan.categories.contains("媒体设计")) << strategy;
  }
  // A file without a readable date is still placed, under its own key.
  const auto plan = classify({listed_file("/data/missing.jpg", "image")}, nullptr, "by-time");
  EXPECT_TRUE(plan.categories.contains("Unknown date"));
}

TEST(MonthStrategy, MonthTextsInUtc) {
  // Zero and negative times count as unknown, so 1 is the earliest second with a month. The last
  // case is the final second of the year 9999.
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "Unknown date"},      {-86400, "Unknown date"}, {1, "197001"},
      {1710460800, "202403"},  // 2024-03-15 00:00 UTC
      {1709224200, "202402"},  // 2024-03-01 00:30 at UTC+8 is still February in UTC
      {1709251200, "202403"},  // 2024-03-01 00:00 UTC
      {253402300799, "999912"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ai_classify::month_text_of_seconds(seconds), text) << seconds;
}

// Covers a dated file, one with time 0, a missing one and a protected one. The index is passed to
// show that this strategy does not use it.
TEST(MonthStrategy, FilesUnderTheirModificationMonth) {
  testsupport::TempDir dir;
  const auto photo = dir.path() / "photo.jpg";
  const auto old = dir.path() / "old.txt";
  testsupport::write_file(photo, "p");
  testsupport::write_file(old, "o");
  testsupport::set_mtime(photo, 1710460800);
  testsupport::set_mtime(old, 0);
  FakeSemanticIndex index;
  ProgressLog reports;
  const auto plan = classify({listed_file(photo.string(), "image"), listed_file(old.string(), "text"),
                              listed_file((dir.path() / "gone.txt").string()), listed_file("/proc/cpuinfo")},
                             &index, "by-time", reports.fn());
  const auto& item = plan.categories.at("202403").at(0);
  EXPECT_EQ(item.category, "202403");
  EXPECT_EQ(item.tag, "202403");
  EXPECT_EQ(item.category_id, "");
  EXPECT_EQ(item.target_folder, dir.path().string() + "/202403");
  EXPECT_EQ(item.confidence, 0.95f);
  EXPECT_EQ(item.reason, "Date archive");
  // The file with time 0 and the missing file share this key.
  EXPECT_EQ(plan.categories.at("Unknown date").size(), 2u);
  EXPECT_EQ(plan.protected_items.size(), 1u);
  // Months are not categories of the scheme, so they get no ids, although the plan has categories.
  EXPECT_TRUE(plan.category_ids.empty());
  EXPECT_TRUE(plan.unclassified.empty());
  EXPECT_EQ(plan.total_files, 4u);
  // The comparison allows for rounding in the sum. The unknown dates carry 0.95 as well, or the
  // average would differ.
  EXPECT_FLOAT_EQ(plan.confidence_avg, 0.95f);
  EXPECT_TRUE(reports.all.empty());
  EXPECT_EQ(index.file_batches, 0u);
}

TEST(ClassifyPlanRoundTrip, AWrittenPlanReadsBackStrictly) {
  FakeSemanticIndex index;
  index.place("doc1.pdf", "tech");
  // 70 documents keep the plan ungrouped, and with the protected file the total is 71, the number
  // edited below.
  auto files = plain_documents(70);
  files.push_back(listed_file("/usr/bin/x"));
  const auto plan = classify(files, &index);
  const std::string text = common::to_json_text(plan).text;
  // Repeated keys are kept so that the plan reader can reject them; a parser that merged them
  // would hide the duplicate.
  auto parsed = common::parse_json(text, common::DuplicateKeys::Keep);
  ASSERT_TRUE(parsed);
  auto back = common::read_json<ClassifyPlan>(parsed.value());
  ASSERT_TRUE(back) << back.error();
  // Comparing the written texts covers the fields and their order without comparing members one by
  // one.
  EXPECT_EQ(common::to_json_text(back.value()).text, text);
  EXPECT_TRUE(text.starts_with(R"({"categories":{)"));
  EXPECT_NE(text.find(R"("category_ids":{)"), std::string::npos);

  struct Case {
    std::string from, to, complaint;
  };
  // Each case edits the valid text once: it removes a required list, repeats a field inside an
  // item, or repeats a top-level field. The first needs an empty list, so no batch may have
  // failed.
  const Case cases[] = {
      {R"("unclassified":[],)", "", "missing field `unclassified`"},
      {R"("reason":"Match too low)", R"("tag":"x","reason":"Match too low)", "duplicate field `tag`"},
      {R"("total_files":71)", R"("total_files":71,"total_files":71)", "duplicate field `total_files`"},
  };
  for (const auto& c : cases) {
    std::string changed = text;
    const auto at = changed.find(c.from);
    // Stops with the fragment's name if the written form has changed, before replace throws on
    // npos.
    ASSERT_NE(at, std::string::npos) << c.from;
    changed.replace(at, c.from.size(), c.to);
    auto tree = common::parse_json(changed, common::DuplicateKeys::Keep);
    ASSERT_TRUE(tree);
    auto read = common::read_json<ClassifyPlan>(tree.value());
    ASSERT_FALSE(read) << c.complaint;
    EXPECT_NE(read.error().find(c.complaint), std::string::npos) << read.error();
  }
}

}  // namespace
