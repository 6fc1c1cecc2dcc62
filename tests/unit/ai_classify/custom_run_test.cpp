// A whole run by a user-described scheme over an engine whose embeddings the test decides:
// the plan's fields, the fallback, protection, progress and failed batches.
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "ai_classify/custom_run.h"
#include "support/temp_home.h"

namespace {

using ai_classify::ClassifyPlan;
using ai_classify::FileTriple;
using ai_classify::Vector;

constexpr std::size_t kEngineDim = 8;

Vector engine_axis(std::size_t i) {
  Vector v(kEngineDim, 0.0f);
  v[i] = 1.0f;
  return v;
}

// Prototype texts of the n-th category lie on axis n; a file's text lies on the axis its
// name was placed on, or on the last axis (far from every category).
class FakeEngine final : public ai_classify::SemanticIndex {
 public:
  error::AppResult<Vector> encode_text(std::string_view text) const override {
    std::lock_guard lock(mutex);
    queries.emplace_back(text);
    if (fail_queries) return error::err(error::AppError::Other("engine down"));
    for (const auto& [prefix, n] : prototype_axis) {
      if (text.substr(0, prefix.size()) == prefix) return engine_axis(n);
    }
    return engine_axis(kEngineDim - 1);
  }
  error::AppResult<std::vector<Vector>> encode_passage_batch(const std::vector<std::string>& texts) const override {
    std::lock_guard lock(mutex);
    ++batches;
    if (batches == fail_batch) return error::err(error::AppError::Other("batch failed"));
    std::vector<Vector> out;
    for (const auto& text : texts) {
      const auto name = text.substr(0, text.find(' '));
      out.push_back(file_axis.contains(name) ? engine_axis(file_axis.at(name)) : engine_axis(kEngineDim - 1));
    }
    return out;
  }
  std::optional<std::string> get_file_text(const std::filesystem::path&, std::size_t) const override {
    return std::nullopt;
  }

  std::map<std::string, std::size_t> prototype_axis;  // "query: {name}" prefix -> axis
  std::map<std::string, std::size_t> file_axis;       // file name -> axis
  bool fail_queries = false;
  std::size_t fail_batch = 0;  // 1-based; 0: none
  mutable std::mutex mutex;
  mutable std::vector<std::string> queries;
  mutable std::size_t batches = 0;
};

struct Progress {
  std::mutex mutex;
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> calls;
  ai_classify::ProgressFn fn() {
    return [this](std::uint64_t done, std::uint64_t total, std::string_view phase) {
      std::lock_guard lock(mutex);
      calls.emplace_back(done, total, std::string(phase));
    };
  }
};

FileTriple doc_file(const std::string& name) { return {"/home/u/docs/" + name, name, "document"}; }

class CustomRun : public testing::Test {
 protected:
  void SetUp() override {
    engine_.prototype_axis = {{"query: Invoices", 0}, {"query: Photos", 1}, {"query: Notes", 2},
                              {"query: 发票", 0},     {"query: 照片", 1},   {"query: 笔记", 2}};
  }
  ClassifyPlan run(std::vector<FileTriple> files, std::string_view scheme) {
    auto plan = ai_classify::classify_files_custom(std::move(files), scheme, &engine_, std::nullopt, progress_.fn(),
                                                   platform::host_file_system());
    EXPECT_TRUE(plan) << plan.error().to_string();
    return plan ? plan.value() : ClassifyPlan{};
  }

  FakeEngine engine_;
  Progress progress_;
};

TEST_F(CustomRun, RefusesAnEmptySchemeFirstThenAMissingEngineThenAFailedPrototype) {
  using testsupport::outcome;
  const char* const empty_text = "Classify scheme is empty. Please describe how you want to organize files first";
  EXPECT_EQ(outcome(ai_classify::classify_files_custom({doc_file("a.txt")}, " ,;\n、 ", nullptr, std::nullopt, {},
                                                       platform::host_file_system())),
            empty_text);
  EXPECT_EQ(outcome(ai_classify::classify_files_custom({}, ": only keywords", &engine_, std::nullopt, {},
                                                       platform::host_file_system())),
            empty_text);
  EXPECT_EQ(
      outcome(ai_classify::classify_files_custom({}, "Notes", nullptr, std::nullopt, {}, platform::host_file_system())),
      "Semantic model not loaded, cannot classify by custom scheme");
  engine_.fail_queries = true;
  EXPECT_EQ(outcome(ai_classify::classify_files_custom({doc_file("a.txt")}, "Notes", &engine_, std::nullopt, {},
                                                       platform::host_file_system())),
            "Failed to encode category prototypes: engine down");
  EXPECT_EQ(engine_.batches, 0u);
}

TEST_F(CustomRun, EmbedsEachPrototypeAsAQueryInSchemeOrder) {
  const auto plan = run({}, "Invoices: bill\nPhotos");
  EXPECT_EQ(engine_.queries, (std::vector<std::string>{"query: Invoices", "query: Invoices相关的文件：bill",
                                                       "query: bill", "query: Photos", "query: Photos相关的文件"}));
  EXPECT_TRUE(plan.categories.empty());
  EXPECT_EQ(plan.total_files, 0u);
  EXPECT_EQ(plan.confidence_avg, 0.0f);
  EXPECT_TRUE(progress_.calls.empty());
}

TEST_F(CustomRun, AThreeCategorySchemePlacesFilesBesideThemselves) {
  engine_.file_axis = {{"q3.pdf", 0}, {"beach.jpg", 1}, {"todo.md", 2}};
  const auto plan = run({doc_file("q3.pdf"),
                         doc_file("beach.jpg"),
                         doc_file("todo.md"),
                         doc_file("misc.bin"),
                         {"/etc/hosts", "hosts", "other"}},
                        "Invoices\nPhotos\nNotes");

  ASSERT_EQ(plan.categories.size(), 4u);
  const auto& invoice = plan.categories.at("Invoices").at(0);
  EXPECT_EQ(invoice.file_path, "/home/u/docs/q3.pdf");
  EXPECT_EQ(invoice.category, "Invoices");
  EXPECT_EQ(invoice.tag, "Invoices");
  EXPECT_EQ(invoice.category_id, "custom:0");
  EXPECT_EQ(invoice.target_folder, "/home/u/docs/Invoices");
  EXPECT_TRUE(invoice.reason.starts_with("Semantic match (Match ")) << invoice.reason;
  EXPECT_GE(invoice.confidence, 0.72f);
  EXPECT_EQ(plan.categories.at("Photos").at(0).category_id, "custom:1");
  EXPECT_EQ(plan.categories.at("Notes").at(0).file_name, "todo.md");

  const auto& pending = plan.categories.at("待分类").at(0);
  EXPECT_EQ(pending.file_name, "misc.bin");
  EXPECT_EQ(pending.category_id, "pending");
  EXPECT_EQ(pending.target_folder, "/home/u/docs/待分类");
  EXPECT_TRUE(pending.reason.starts_with("Match with custom category too low (Match ")) << pending.reason;

  EXPECT_EQ(plan.category_ids,
            (std::map<std::string, std::string>{
                {"Invoices", "custom:0"}, {"Photos", "custom:1"}, {"Notes", "custom:2"}, {"待分类", "pending"}}));
  ASSERT_EQ(plan.protected_items.size(), 1u);
  EXPECT_EQ(plan.protected_items[0].file_path, "/etc/hosts");
  EXPECT_EQ(plan.total_files, 5u);
  float sum = 0.0f;
  for (const auto& [key, items] : plan.categories) sum += items.at(0).confidence;
  EXPECT_FLOAT_EQ(plan.confidence_avg, sum / 4.0f);
  // Protected files count in neither progress total.
  for (const auto& [done, total, phase] : progress_.calls) EXPECT_EQ(total, 4u) << phase;
  EXPECT_EQ(progress_.calls.back(), std::make_tuple(std::uint64_t{4}, std::uint64_t{4}, std::string("encode")));
}

TEST_F(CustomRun, ASingleCategoryTakesEveryFileAndAKeywordWins) {
  const auto one = run({doc_file("x.bin"), doc_file("y.bin")}, "笔记");
  ASSERT_EQ(one.categories.at("笔记").size(), 2u);
  EXPECT_EQ(one.categories.at("笔记")[0].confidence, 1.0f);
  EXPECT_EQ(one.confidence_avg, 1.0f);

  // The second category's keyword in the name beats the first category's similarity.
  engine_.file_axis = {{"holiday-IMG.bin", 0}};
  const auto keyword = run({doc_file("holiday-IMG.bin")}, "Invoices\nPhotos: img");
  const auto& item = keyword.categories.at("Photos").at(0);
  EXPECT_TRUE(item.reason.starts_with("Keyword match (Match ")) << item.reason;
  EXPECT_GE(item.confidence, 0.85f);
}

TEST_F(CustomRun, ASchemeCategoryNamed待分类SharesTheFallbackKey) {
  engine_.prototype_axis["query: 待分类"] = 3;
  engine_.file_axis = {{"a.bin", 3}};
  const auto plan = run({doc_file("a.bin"), doc_file("b.bin")}, "待分类\nPhotos");
  EXPECT_EQ(plan.categories.at("待分类").size(), 2u);
  EXPECT_EQ(plan.category_ids.at("待分类"), "custom:0");
}

TEST_F(CustomRun, AFailedBatchListsItsFilesAsUnclassifiedAndTheNextBatchIsPlaced) {
  std::vector<FileTriple> files;
  for (int i = 0; i < 70; ++i) files.push_back(doc_file("f" + std::to_string(i) + ".bin"));
  engine_.fail_batch = 1;
  const auto plan = run(files, "Notes");
  ASSERT_EQ(plan.unclassified.size(), 64u);
  EXPECT_EQ(plan.unclassified[0].reason, "File encoding failed");
  EXPECT_EQ(plan.unclassified[0].file_name, "f0.bin");
  EXPECT_TRUE(plan.unclassified[0].category.empty());
  EXPECT_EQ(plan.categories.at("Notes").size(), 6u);
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> encode;
  for (const auto& call : progress_.calls) {
    if (std::get<2>(call) == "encode") encode.push_back(call);
  }
  EXPECT_EQ(encode, (decltype(encode){{64, 70, "encode"}, {70, 70, "encode"}}));
}

}  // namespace
