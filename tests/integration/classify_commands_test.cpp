// `list_all_files` then `ai_classify_files` through the dispatcher, with the tiny test model's
// index as the primary index, and through the real `sorvanta-headless` without one.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "ai_classify/month.h"

#include "support/dispatch.h"
#include "support/headless_session.h"
#include "support/index_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using namespace testsupport;

// A folder of mixed files: some settled by rules, the rest left to the model.
void write_mixed_folder(const fs::path& root, std::size_t documents) {
  // The folder gives documents + 2 listed files: the picture, the invoice and the notes. So 60
  // notes list as 62, 3 as 5 and 2 as 4.
  write_file(root / "IMG_0001.jpg", "jpeg");
  write_file(root / "Invoice_March.txt", "invoice total 120");
  write_file(root / ".DS_Store", "x");
  write_file(root / "node_modules/pkg/index.js", "skipped");
  for (std::size_t i = 0; i < documents; ++i) {
    write_file(root / fmt::format("notes/note{}.md", i), fmt::format("meeting notes number {} about the budget", i));
  }
}

// Members are built in order: HOME points at a temporary folder before the services exist, and
// root_ needs dir_ to be made first.
class ClassifyCommands : public ::testing::Test {
 protected:
  void SetUp() override { use_test_onnx_runtime(); }

  // Returns void because ASSERT_TRUE needs it. A failed ASSERT leaves this helper, not the test
  // that called it.
  void register_primary_index() {
    auto index = open_test_index(dir_.path() / "index.db");
    ASSERT_TRUE(index) << outcome(index);
    std::lock_guard lock(t_.services.state->mutex);
    // The same root_ string goes into the roots and is the key of the loaded index, so the two
    // entries name one folder.
    t_.services.state->registry.roots = {root_};
    t_.services.state->registry.loaded[root_] = index.value();
  }

  // A function that returns a value cannot use ASSERT, so a failed listing is reported here and
  // the test goes on.
  Json list() {
    auto answer = call(t_.services, "list_all_files", {{"root", root_}});
    EXPECT_TRUE(answer) << answer.error();
    return answer_tree(answer);
  }

  std::vector<Json> progress_events() {
    std::vector<Json> out;
    for (const auto& [name, payload] : t_.handle->events_copy()) {
      if (name == "classify-progress") out.push_back(payload);
    }
    return out;
  }

  TempDir home_{"sorvanta-home"};
  ScopedEnv home_set_{"HOME", home_.path().c_str()};
  TempDir dir_{"sorvanta-classify"};
  std::string root_ = (dir_.path() / "files").string();
  TestServices t_;
};

TEST_F(ClassifyCommands, ListThenClassifyWithThePrimaryIndexSendsProgress) {
  write_mixed_folder(root_, 60);
  register_primary_index();
  const Json files = list();
  ASSERT_EQ(files.size(), 62u);  // the hidden file and node_modules are not listed

  auto answer = call(t_.services, "ai_classify_files", {{"files", files}, {"strategy", "by-topic"}});
  ASSERT_TRUE(answer) << answer.error();
  const Json plan = answer_tree(answer);
  std::vector<std::string> keys;
  for (const auto& [k, v] : plan.items()) keys.push_back(k);
  // Compares the keys in the order they were written. A Json type that sorts its keys would put
  // confidence_avg third and fail here.
  EXPECT_EQ(keys, (std::vector<std::string>{"categories", "category_ids", "unclassified", "protected", "total_files",
                                            "confidence_avg"}));
  EXPECT_EQ(plan.at("total_files"), 62);
  EXPECT_EQ(plan.at("categories").at("媒体设计/图片媒体").at(0).at("reason"), "File extension");
  EXPECT_EQ(plan.at("categories").at("工作办公/财务报销").at(0).at("file_name"), "Invoice_March.txt");
  // Counts files by the reason text, within categories alone. A note the model could not place
  // would be under unclassified, so 60 means each note got a category by matching.
  std::size_t semantic = 0;
  for (const auto& [key, items] : plan.at("categories").items()) {
    for (const auto& item : items) {
      const auto reason = item.at("reason").get<std::string>();
      if (reason.find("Match ") != std::string::npos) ++semantic;
    }
  }
  EXPECT_EQ(semantic, 60u);

  const auto events = progress_events();
  std::vector<std::string> seen;
  for (const auto& p : events) {
    std::vector<std::string> payload_keys;
    for (const auto& [k, v] : p.items()) payload_keys.push_back(k);
    EXPECT_EQ(payload_keys, (std::vector<std::string>{"processed", "total", "phase"}));
    seen.push_back(fmt::format("{} {}/{}", p.at("phase").get<std::string>(), p.at("processed").get<int>(),
                               p.at("total").get<int>()));
  }
  // The order in which events arrive is not part of the check: they are compared as sorted text,
  // where "encode" comes before "extract".
  std::sort(seen.begin(), seen.end());
  // The total is 60, not 62, because the two files settled by rules are not counted. Extraction
  // reports at 50 and again at the end.
  EXPECT_EQ(seen, (std::vector<std::string>{"encode 60/60", "extract 50/60", "extract 60/60"}));
}

TEST_F(ClassifyCommands, WithoutAnIndexOrByTimeNoProgressIsSent) {
  write_mixed_folder(root_, 3);
  const Json files = list();
  struct Case {
    Json args;
    std::string key;  // a category of the plan
  };
  // A missing strategy and a null one must give the same kind of plan. The month is worked out
  // from the picture itself, so the case does not depend on the day the test runs.
  const Case cases[] = {
      {{{"files", files}}, "媒体设计"},
      {{{"files", files}, {"strategy", nullptr}}, "媒体设计"},
      {{{"files", files}, {"strategy", "by-time"}}, ai_classify::month_text(fs::path(root_) / "IMG_0001.jpg")},
  };
  for (const auto& c : cases) {
    auto answer = call(t_.services, "ai_classify_files", c.args);
    ASSERT_TRUE(answer) << answer.error();
    const Json plan = answer_tree(answer);
    EXPECT_EQ(plan.at("total_files"), 5);
    EXPECT_TRUE(plan.at("categories").contains(c.key)) << plan.dump();
  }
  // With an index present, the lack of events below comes from the by-time strategy and not from a
  // missing model.
  register_primary_index();
  auto by_time = call(t_.services, "ai_classify_files", {{"files", files}, {"strategy", "by-time"}});
  ASSERT_TRUE(by_time);
  // The events are those of the whole test, so this covers the three calls without an index too.
  EXPECT_TRUE(progress_events().empty());
}

TEST_F(ClassifyCommands, ArgumentsAreCheckedBeforeTheBodyRuns) {
  struct Case {
    std::string cmd;
    Json args;
    std::string error_start;
  };
  // The first case has an array where a file entry belongs. The second has a valid, empty file
  // list, so the strategy is what fails. The third decodes well and fails on the folder.
  const Case cases[] = {
      {"ai_classify_files",
       {{"files", Json::array({Json::array({"/a", "a"})})}},
       "invalid args `files` for command `ai_classify_files`: "},
      {"ai_classify_files",
       {{"files", Json::array()}, {"strategy", 3}},
       "invalid args `strategy` for command `ai_classify_files`: "},
      {"list_all_files", {{"root", "/no/such/folder"}}, "Directory does not exist: /no/such/folder"},
  };
  for (const auto& c : cases) {
    auto answer = call(t_.services, c.cmd, c.args);
    ASSERT_FALSE(answer) << c.cmd;
    // Just the start is compared, since the text after the colon is the decoder's own detail.
    EXPECT_TRUE(answer.error().starts_with(c.error_start)) << answer.error();
  }
  auto empty = call(t_.services, "ai_classify_files", {{"files", Json::array()}});
  ASSERT_TRUE(empty);
  // Compared as raw text, which also fixes the key order and the 0.0 written for an average over
  // no files.
  EXPECT_EQ(
      empty.value().text,
      R"({"categories":{},"category_ids":{},"unclassified":[],"protected":[],"total_files":0,"confidence_avg":0.0})");
}

TEST(HeadlessClassify, ListThenClassifyAnswersAPlan) {
  TempDir dir;
  write_mixed_folder(dir.path(), 2);
  const auto listed = run_headless({{"list_all_files", {{"root", dir.path().string()}}}});
  // Answers are read from index 1: at(1) belongs to the first request.
  const Json files = listed.at(1).at("ok");
  ASSERT_EQ(files.size(), 4u);
  const auto answers = run_headless({{"ai_classify_files", {{"files", files}}}});
  const Json plan = answers.at(1).at("ok");
  EXPECT_EQ(plan.at("total_files"), 4);
  EXPECT_EQ(plan.at("category_ids").at("媒体设计"), "media");
}

}  // namespace
