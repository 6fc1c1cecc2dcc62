// The model folder, the presence rules, the sources and the progress payload.
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/classify/ai_model_status.h"
#include "support/dispatch.h"
#include "support/temp_home.h"
#include "vector_index/model_download.h"
#include "vector_index/model_files.h"
#include "vector_index/model_sources.h"

namespace {

namespace fs = std::filesystem;
using namespace vector_index;

// Gives a file a size without writing its content, which keeps files of many megabytes cheap. The
// empty file must come first, because resize_file works on an existing file.
void make_sized(const fs::path& path, std::uint64_t size) {
  fs::create_directories(path.parent_path());
  testsupport::write_file(path, "");
  fs::resize_file(path, size);
}

TEST(ModelFiles, TheFolderLivesUnderHome) {
  // Other tests use the same home, so leftovers must go first; otherwise the check that nothing is
  // created could fail for their sake.
  fs::remove_all(testsupport::test_home() / ".sorvanta");
  EXPECT_EQ(get_model_dir(), testsupport::test_home() / ".sorvanta" / "models" / "multilingual-e5-small");
  EXPECT_FALSE(fs::exists(get_model_dir()));  // nothing is created
}

TEST(ModelFiles, SizeFloorsDecidePresence) {
  struct Case {
    std::uint64_t model, tokenizer;
    bool model_ok, tokenizer_ok;
  };
  // The floors are 10 MiB (10,485,760 bytes) for the model and 100 KiB (102,400 bytes) for the
  // tokenizer, both inclusive. The last case shows that each file is judged on its own.
  const Case cases[] = {
      {0, 0, false, false},
      {10'485'759, 102'399, false, false},
      {10'485'760, 102'400, true, true},
      {20'000'000, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " / " << c.tokenizer);
    // Clearing the folder keeps one case's files out of the next. A size of 0 in the table means
    // the file is not created at all, and the status still reports it as 0.
    fs::remove_all(get_model_dir());
    if (c.model) make_sized(get_model_dir() / "model.onnx", c.model);
    if (c.tokenizer) make_sized(get_model_dir() / "tokenizer.json", c.tokenizer);
    const auto status = get_model_status(platform::host_file_system());
    EXPECT_EQ(status.model_downloaded, c.model_ok);
    EXPECT_EQ(status.tokenizer_downloaded, c.tokenizer_ok);
    // The real size is reported even when it is below the floor, so a partial file can be seen as
    // such.
    EXPECT_EQ(status.model_size, c.model);
    EXPECT_EQ(status.tokenizer_size, c.tokenizer);
  }
}

TEST(ModelStatusCommand, AnswersLoadedFromTheModelFileSize) {
  testsupport::TestServices t;
  fs::remove_all(get_model_dir());
  const std::string dir = get_model_dir().string();

  auto none = testsupport::call(t.services, "ai_model_status", common::Json::object());
  ASSERT_TRUE(none) << none.error();
  // The whole text is compared, so key order and spacing count. The folder is pasted in without
  // escaping, which works while its path holds no character that JSON escapes.
  EXPECT_EQ(none.value().text, R"({"loaded":false,"model_path":")" + dir + R"(","model_size":0})");

  // One byte is enough for "loaded" here, although get_model_status needs 10 MiB to call the model
  // downloaded. The missing tokenizer does not matter either.
  make_sized(get_model_dir() / "model.onnx", 1);
  auto one = testsupport::call(t.services, "ai_model_status", common::Json::object());
  ASSERT_TRUE(one);
  EXPECT_EQ(one.value().text, R"({"loaded":true,"model_path":")" + dir + R"(","model_size":1})");
}

TEST(ModelSources, LabelsNameTheSource) {
  const ModelSources real;
  EXPECT_EQ(source_label(real, real.mirror_url(kModelUrlPath)), "hf-mirror.com");
  EXPECT_EQ(source_label(real, real.hub_url(kTokenizerUrlPath)), "huggingface.co");
  // An address that belongs to neither source is its own label.
  EXPECT_EQ(source_label(real, "https://example.org/model.onnx"), "https://example.org/model.onnx");
  // The first field is the hub and the second the mirror. Their labels below are bare hosts,
  // without scheme or port.
  const ModelSources local{"http://127.0.0.1:8080", "http://localhost:9090"};
  EXPECT_EQ(source_label(local, local.hub_url(kModelUrlPath)), "127.0.0.1");
  EXPECT_EQ(source_label(local, local.mirror_url(kModelUrlPath)), "localhost");
  EXPECT_EQ(real.hub_url(kModelUrlPath),
            "https://huggingface.co/intfloat/multilingual-e5-small/resolve/main/onnx/model.onnx");
}

TEST(ModelSources, HostsComeFromTheEnvironment) {
  // The trailing slash is dropped on reading, so a path can be appended without doubling it. The
  // mirror is unset to bring out its default.
  setenv("SORVANTA_MODEL_HUB", "http://127.0.0.1:1234/", 1);
  unsetenv("SORVANTA_MODEL_MIRROR");
  const auto sources = ModelSources::from_env();
  EXPECT_EQ(sources.hub, "http://127.0.0.1:1234");
  EXPECT_EQ(sources.mirror, "https://hf-mirror.com");
  // User, port, path and query are all cut away from the host.
  EXPECT_EQ(host_of("https://user@hf-mirror.com:443/x?y"), "hf-mirror.com");
}

TEST(ModelSources, TheFirstSourceFollowsReachabilityThenLanguage) {
  struct Case {
    bool official, mirror;
    std::optional<std::string> language;
    bool mirror_first;
  };
  // When just one source can be reached, it wins whatever the language. When both or neither can,
  // a language starting with lower-case "zh" picks the mirror; "ZH-CN" and no language pick the
  // official source.
  const Case cases[] = {
      {false, true, "en-US", true}, {true, false, "zh-CN", false},       {true, true, "zh-CN", true},
      {true, true, "zh_TW", true},  {true, true, "zh-Hans", true},       {true, true, "en-US", false},
      {false, false, "zh", true},   {false, false, std::nullopt, false}, {true, true, "ZH-CN", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language.value_or("(none)"));
    EXPECT_EQ(use_mirror_first(c.official, c.mirror, c.language), c.mirror_first);
  }
}

TEST(DownloadProgress, PercentAndPayload) {
  EXPECT_EQ(download_percent(0, 0), 0u);
  // A total of zero means the size is unknown or empty, and must give 0 instead of a division by
  // zero.
  EXPECT_EQ(download_percent(500, 0), 0u);
  EXPECT_EQ(download_percent(1, 3), 33u);
  EXPECT_EQ(download_percent(3, 3), 100u);
  // More bytes than announced would be 166 percent, so the result is held at 100.
  EXPECT_EQ(download_percent(5, 3), 100u);
  // The keys come out in alphabetical order, not in the order of the arguments, and pct is derived
  // from 5000 of 10000.
  EXPECT_EQ(common::dump_json(download_progress_payload("hf-mirror.com", 5000, 10000, true)),
            R"({"downloaded":5000,"is_tokenizer":true,"pct":50,"source":"hf-mirror.com","total":10000})");
}

TEST(DownloadSettings, RetryScaleComesFromTheEnvironment) {
  unsetenv("SORVANTA_DOWNLOAD_RETRY_SCALE");
  EXPECT_EQ(DownloadSettings::from_env().retry_scale, 1.0);
  setenv("SORVANTA_DOWNLOAD_RETRY_SCALE", "0.01", 1);
  EXPECT_DOUBLE_EQ(DownloadSettings::from_env().retry_scale, 0.01);
  // A negative scale is not used; the setting falls back to 1.0 as if the variable were unset.
  setenv("SORVANTA_DOWNLOAD_RETRY_SCALE", "-3", 1);
  EXPECT_EQ(DownloadSettings::from_env().retry_scale, 1.0);
}

}  // namespace
