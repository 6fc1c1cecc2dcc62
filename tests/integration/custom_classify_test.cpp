// `ai_classify_custom` through the dispatcher with the tiny test model: with the primary
// index, and without one through an encode-only database in a private temporary folder that
// is gone afterwards; then the plan carried out by `ai_execute_classify`, also through the
// real `sorvanta-headless`.
#include <gtest/gtest.h>

#include "support/dispatch.h"
#include "support/headless_session.h"
#include "support/index_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using namespace testsupport;

// One category a line, as a name, a colon and words that describe it. The position of a line gives
// the category its id, counted from 0.
constexpr const char* kThreeCategories = "Invoices: invoice bill\nPhotos: beach photo\nNotes: meeting notes";
constexpr const char* kNotDownloaded = "Semantic model not downloaded. Please download it in AI index settings first";

// HOME and TMPDIR are redirected before t_, the last member, is built, and put back after it is
// gone. A model or leftover folder on the developer's machine therefore cannot change a result.
class CustomClassify : public ::testing::Test {
 protected:
  void SetUp() override {
    use_test_onnx_runtime();
    // Each text shares words with one line of kThreeCategories, such as "invoice" and "bill" here,
    // which lets the tiny model tell them apart.
    write_file(root_ / "invoice_march.txt", "the invoice for march, bill total 120");
    write_file(root_ / "beach_day.txt", "a photo from the beach at sunset");
    write_file(root_ / "meeting_notes.txt", "notes of the weekly meeting");
  }

  // The test model where the program looks for the downloaded one.
  void install_model() {
    const fs::path dir = home_.path() / ".sorvanta/models/multilingual-e5-small";
    fs::create_directories(dir);
    // Both files are needed: a model with a cut-off tokenizer counts as not downloaded.
    fs::copy_file(test_models_dir() / "model.onnx", dir / "model.onnx");
    fs::copy_file(test_models_dir() / "tokenizer.json", dir / "tokenizer.json");
  }

  void register_primary_index() {
    auto index = open_test_index(index_dir_.path() / "index.db");
    ASSERT_TRUE(index) << outcome(index);
    std::lock_guard lock(t_.services.state->mutex);
    // root_ is a path here, while the registry is keyed by its text.
    t_.services.state->registry.roots = {root_.string()};
    t_.services.state->registry.loaded[root_.string()] = index.value();
  }

  Json files() {
    auto answer = call(t_.services, "list_all_files", {{"root", root_.string()}});
    EXPECT_TRUE(answer) << answer.error();
    return answer_tree(answer);
  }

  // Lists the folder again on each call, so the plan is made from the files as they are now.
  app::Answer classify(const std::string& scheme) {
    return call(t_.services, "ai_classify_custom", {{"files", files()}, {"schemeText", scheme}});
  }

  // The category each file name went to.
  static std::map<std::string, std::string> placed(const Json& plan) {
    // Turns the plan round, from category to files into file name to category. An unclassified
    // file is missing from the result, so comparing with kExpected catches it too.
    std::map<std::string, std::string> out;
    for (const auto& [key, items] : plan.at("categories").items()) {
      for (const auto& item : items) out[item.at("file_name").get<std::string>()] = key;
    }
    return out;
  }

  // No encode-only folder left in the temporary folder (the test's own folders live there too).
  bool no_encode_folder_left() const {
    // Looks at the top level alone, which is enough because TMPDIR is this folder. The check after
    // the loop covers a database put straight into it under a fixed name.
    for (const auto& entry : fs::directory_iterator(tmp_.path())) {
      if (entry.path().filename().string().starts_with("sorvanta-encode")) return false;
    }
    return !fs::exists(tmp_.path() / "sorvanta_encode_only.db");
  }

  TempDir home_{"sorvanta-home"};
  ScopedEnv home_set_{"HOME", home_.path().c_str()};
  TempDir tmp_{"sorvanta-tmp"};
  ScopedEnv tmp_set_{"TMPDIR", tmp_.path().c_str()};
  TempDir work_{"sorvanta-custom"};
  TempDir index_dir_{"sorvanta-custom-index"};
  fs::path root_ = work_.path() / "files";
  TestServices t_;
};

const std::map<std::string, std::string> kExpected = {
    {"invoice_march.txt", "Invoices"}, {"beach_day.txt", "Photos"}, {"meeting_notes.txt", "Notes"}};

TEST_F(CustomClassify, WithoutAnIndexTheModelLoadsInAPrivateFolderThatIsRemoved) {
  install_model();
  const auto answer = classify(kThreeCategories);
  ASSERT_TRUE(answer) << answer.error();
  const Json plan = answer_tree(answer);
  EXPECT_EQ(placed(plan), kExpected) << plan.dump();
  // Invoices is the first line of the scheme, hence number 0.
  EXPECT_EQ(plan.at("category_ids").at("Invoices"), "custom:0");
  EXPECT_EQ(plan.at("total_files"), 3);
  EXPECT_TRUE(no_encode_folder_left());

  bool encoded = false;
  for (const auto& [name, payload] : t_.handle->events_copy()) {
    // Each encode event overwrites the flag, so the last one decides: it must report all 3 files
    // as processed.
    if (name == "classify-progress" && payload.at("phase") == "encode") encoded = payload.at("processed") == 3;
  }
  EXPECT_TRUE(encoded);

  // The plan comes back and is carried out.
  const auto lines = call(t_.services, "ai_execute_classify", {{"plan", plan}});
  ASSERT_TRUE(lines) << lines.error();
  EXPECT_EQ(answer_tree(lines).size(), 3u) << lines.value().text;
  // A file is moved into a folder named after its category, under the listed root, with its
  // content unchanged.
  EXPECT_EQ(read_file(root_ / "Invoices/invoice_march.txt"), "the invoice for march, bill total 120");
  EXPECT_TRUE(fs::exists(root_ / "Photos/beach_day.txt"));
  EXPECT_TRUE(fs::exists(root_ / "Notes/meeting_notes.txt"));

  // A failed run removes its folder too.
  const auto empty = classify(" ; ");
  // A scheme of blanks and a separator holds no category and fails like an empty one. The model is
  // installed, so the run gets past the check for it.
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "Classify scheme is empty. Please describe how you want to organize files first");
  EXPECT_TRUE(no_encode_folder_left());
}

TEST_F(CustomClassify, WithoutAnIndexOrAModelNothingIsCreated) {
  // The empty scheme gets the same answer as the good one: the model is looked for before the
  // scheme is read.
  for (const char* scheme : {kThreeCategories, ""}) {
    const auto answer = classify(scheme);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kNotDownloaded);
  }
  // Only the model file, or a tokenizer below its threshold, is not a download.
  install_model();
  // The model file stays whole, so the refusal comes from the tokenizer's size.
  fs::resize_file(home_.path() / ".sorvanta/models/multilingual-e5-small/tokenizer.json", 1000);
  const auto partial = classify(kThreeCategories);
  ASSERT_FALSE(partial);
  EXPECT_EQ(partial.error(), kNotDownloaded);
  EXPECT_TRUE(no_encode_folder_left());
}

TEST_F(CustomClassify, ThePrimaryIndexIsUsedWhenAFolderIsRegistered) {
  // No model is installed under HOME in this test, so a plan can come from the index's own model
  // alone.
  register_primary_index();
  const auto answer = classify(kThreeCategories);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(placed(answer_tree(answer)), kExpected);
  EXPECT_TRUE(no_encode_folder_left());

  const auto empty = classify("");
  ASSERT_FALSE(empty);
  // Unlike in the test without a model, the empty scheme is what is reported here, as the index
  // already supplies one.
  EXPECT_EQ(empty.error(), "Classify scheme is empty. Please describe how you want to organize files first");
}

TEST_F(CustomClassify, ThroughTheHeadlessHostAPlanIsMadeAndCarriedOut) {
  install_model();
  // Listing, classifying and moving are three separate runs, so what one step knows reaches the
  // next through the JSON alone.
  auto listed = run_headless({{"list_all_files", {{"root", root_.string()}}}});
  const Json files = listed.at(1).at("ok");
  ASSERT_EQ(files.size(), 3u) << listed.at(1).dump();

  auto classified = run_headless({{"ai_classify_custom", {{"files", files}, {"schemeText", kThreeCategories}}}});
  const Json plan = classified.at(1).at("ok");
  ASSERT_TRUE(plan.is_object()) << classified.at(1).dump();
  EXPECT_EQ(placed(plan), kExpected);

  auto executed = run_headless({{"ai_execute_classify", {{"plan", plan}}}});
  const Json lines = executed.at(1).at("ok");
  ASSERT_EQ(lines.size(), 3u) << executed.at(1).dump();
  // A file that could not be moved is reported as a line of an otherwise good answer, so counting
  // the lines is not enough.
  for (const auto& line : lines) EXPECT_FALSE(line.get<std::string>().starts_with("Failed: ")) << line;
  EXPECT_TRUE(fs::exists(root_ / "Invoices/invoice_march.txt"));
  EXPECT_TRUE(no_encode_folder_left());
}

}  // namespace
