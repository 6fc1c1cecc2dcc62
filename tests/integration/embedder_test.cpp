// The embedding engine with ONNX Runtime and the tiny generated model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <atomic>
#include <numeric>
#include <thread>

#include "support/temp_home.h"
#include "vector_index/embedder.h"
#include "vector_index/pooling.h"

namespace {

namespace fs = std::filesystem;
using namespace vector_index;

// Loads the engine from model and tokenizer files on disk and checks the vectors it returns by
// comparing them with each other, not with stored numbers. The fixture builds a fresh engine for
// each of its tests, after pointing ORT_DYLIB_PATH at the runtime library. The two plain tests at
// the end call the loaders themselves, one for failure texts and one for the process-wide slot.
// That environment variable belongs to the whole process and the tests change it, so each sets it
// before it loads.
const fs::path kModels = SORVANTA_TEST_MODELS_DIR;
// Plays two parts in the load-failure test: the expected text for a library that cannot be used,
// and the mark of the cases whose message ends there.
const std::string kInitFault = "ONNX Runtime 初始化失败（已拦截，其它功能不受影响）: Unknown panic";

// For unit vectors this is the cosine, so 1 means the same direction. It reads as many elements of
// b as a has, so b must be at least as long.
float dot(const Embedding& a, const Embedding& b) { return std::inner_product(a.begin(), a.end(), b.begin(), 0.0f); }

void expect_unit(const Embedding& v) {
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_EQ(v.size(), kVectorDim);
  EXPECT_NEAR(dot(v, v), 1.0f, 1e-4f);
}

// Each copy ends in a blank, so text appended to the result starts a new word.
std::string repeat(const std::string& word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += word + " ";
  return out;
}

class Embedder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument overwrites a value already set, such as a broken path from the
    // load-failure test.
    setenv("ORT_DYLIB_PATH", SORVANTA_ORT_LIBRARY, 1);
    auto loaded = load_embedder(kModels / "model.onnx", kModels / "tokenizer.json", platform::host_file_system());
    // A fatal failure in SetUp keeps the test body from running, so tests can use engine_ without
    // checking that it holds a value.
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    engine_.emplace(std::move(loaded).value());
  }
  // Optional because the fixture object exists before SetUp has loaded an engine to put in it.
  std::optional<SharedEmbedder> engine_;
};

TEST_F(Embedder, TextsBecomeUnitVectors) {
  auto v = engine_->encode_text("query: quarterly report");
  ASSERT_TRUE(v) << v.error().to_string();
  expect_unit(v.value());
}

TEST_F(Embedder, ABatchKeepsItsOrderAndEachVectorMatchesTheTextAlone) {
  // Different lengths and scripts in one batch; the empty text must get a unit vector as well.
  const std::vector<std::string> texts = {
      "the quarterly report shows strong growth in every region",
      "照片 夏天 海滩",
      "Urlaubsfotos vom Strand",
      "",
  };
  auto batch = engine_->encode_passage_batch(texts);
  ASSERT_TRUE(batch) << batch.error().to_string();
  ASSERT_EQ(batch.value().size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    auto alone = engine_->encode_passage_batch({texts[i]});
    ASSERT_TRUE(alone);
    expect_unit(batch.value()[i]);
    // Padding is left out of the mean: the same vector as without padding.
    EXPECT_NEAR(dot(batch.value()[i], alone.value()[0]), 1.0f, 1e-5f);
  }
  // Guards against an engine that gives every text the same vector, which would pass the loop
  // above.
  EXPECT_LT(dot(batch.value()[0], batch.value()[1]), 0.99f);
}

TEST_F(Embedder, TextsThatShareWordsAreCloserThanUnrelatedOnes) {
  auto batch = engine_->encode_passage_batch({
      "the quarterly report shows strong growth",
      "strong growth in the quarterly report",
      "照片 夏天 海滩 文件夹",
  });
  ASSERT_TRUE(batch) << batch.error().to_string();
  const auto& v = batch.value();
  // The first two texts have nearly the same words in another order. The margin of 0.1 keeps a
  // tiny numeric difference from passing as closeness.
  EXPECT_GT(dot(v[0], v[1]), dot(v[0], v[2]) + 0.1f);

  auto query = engine_->encode_text("query: quarterly report growth");
  ASSERT_TRUE(query);
  EXPECT_GT(dot(query.value(), v[0]), dot(query.value(), v[2]));
}

TEST_F(Embedder, APassageOver512TokensIsCutThere) {
  // Same first 512 tokens, different endings: the endings are cut off, so the vectors agree.
  const std::string head = repeat("report growth budget", 300);
  // 300 repeats of three words make 900 words, so both heads alone pass the limit. The short third
  // text shares the batch to show that cut neighbours leave it unchanged.
  auto batch = engine_->encode_passage_batch({head + "photos beach", head + "会议 合同 发票", "short text"});
  ASSERT_TRUE(batch) << batch.error().to_string();
  const auto& v = batch.value();
  EXPECT_NEAR(dot(v[0], v[1]), 1.0f, 1e-6f);
  expect_unit(v[0]);
  auto short_alone = engine_->encode_passage_batch({"short text"});
  ASSERT_TRUE(short_alone);
  EXPECT_NEAR(dot(v[2], short_alone.value()[0]), 1.0f, 1e-5f);
}

TEST_F(Embedder, AQueryOver512TokensIsCutThere) {
  // The model has positions for 512 tokens: what follows them changes nothing, however long.
  const std::string head = "query: " + repeat("report growth budget", 300);
  // The last ending is a single word of 60,000 characters, so length without blanks is covered
  // too.
  const std::string endings[] = {"photos beach", "会议 合同 发票", std::string(60000, 'x')};
  auto first = engine_->encode_text(head + endings[0]);
  ASSERT_TRUE(first) << first.error().to_string();
  expect_unit(first.value());
  // The first ending is encoded again here, which also checks that the same query gives the same
  // vector twice.
  for (const auto& ending : endings) {
    auto other = engine_->encode_text(head + ending);
    ASSERT_TRUE(other) << other.error().to_string();
    EXPECT_NEAR(dot(first.value(), other.value()), 1.0f, 1e-6f) << ending.substr(0, 20);
  }
}

// Texts of very different lengths, more than one inference's worth: whatever order the call
// gives them in, each gets the same vector, in the caller's place, as when it is encoded alone.
TEST_F(Embedder, VectorsDoNotDependOnTheOrderOrCompanyOfTheirTexts) {
  const char* words[] = {"report growth", "照片 夏天 海滩", "Urlaubsfotos vom Strand", "la facture au café"};
  std::vector<std::string> texts;
  // Lengths jump about instead of growing: i = 0, 1, 2, 3 give 1, 38, 75 and 112 repeats. The
  // appended number makes each text distinct, so a vector put in the wrong place can show.
  for (int i = 0; i < 40; ++i) texts.push_back(repeat(words[i % 4], 1 + (i * 37) % 120) + std::to_string(i));
  std::vector<std::size_t> order(texts.size());
  // Works because 17 and 40 share no factor: i = 1, 2, 3 give 17, 34, 11, and no index comes
  // twice. Another number of texts needs this checked again.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = (i * 17) % texts.size();  // a permutation
  std::vector<std::string> shuffled;
  for (std::size_t i : order) shuffled.push_back(texts[i]);

  auto given = engine_->encode_passage_batch(texts);
  auto other = engine_->encode_passage_batch(shuffled);
  ASSERT_TRUE(given) << given.error().to_string();
  ASSERT_TRUE(other) << other.error().to_string();
  ASSERT_EQ(given.value().size(), texts.size());
  ASSERT_EQ(other.value().size(), texts.size());
  // The largest gap in any one component. This is stricter than the dot product, which hardly
  // moves from 1 when two unit vectors differ slightly.
  auto max_difference = [](const Embedding& a, const Embedding& b) {
    float worst = 0;
    for (std::size_t j = 0; j < a.size(); ++j) worst = std::max(worst, std::fabs(a[j] - b[j]));
    return worst;
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    auto alone = engine_->encode_passage_batch({texts[i]});
    ASSERT_TRUE(alone);
    ASSERT_EQ(given.value()[i].size(), kVectorDim);
    EXPECT_LE(max_difference(given.value()[i], alone.value()[0]), 1e-6f);
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(k);
    // Position k of the shuffled list holds texts[order[k]]; for k = 3 that is texts[11], so its
    // vector is compared with given[11].
    EXPECT_LE(max_difference(other.value()[k], given.value()[order[k]]), 1e-6f);
  }
}

TEST_F(Embedder, AnEmptyBatchAnswersAtOnce) {
  auto none = engine_->encode_passage_batch({});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().empty());
}

TEST(EmbedderLoad, FailuresAreErrorTexts) {
  testsupport::TempDir dir;
  // The file exists and can be read, so this case fails on its content, unlike the missing model.
  std::string junk(4096, '\x07');
  junk += "not a model";
  testsupport::write_file(dir.path() / "corrupt.onnx", junk);
  testsupport::write_file(dir.path() / "not-a-library.so", "plain text");
  struct Case {
    const char* name;
    std::string library;
    fs::path model;
    fs::path tokenizer;
    std::string prefix;
  };
  // Each case spoils one input and keeps the other two good, so the message can only come from
  // that input.
  const Case cases[] = {
      {"missing library", "/nonexistent/libonnxruntime.so.1", kModels / "model.onnx", kModels / "tokenizer.json",
       kInitFault},
      {"not a library", (dir.path() / "not-a-library.so").string(), kModels / "model.onnx", kModels / "tokenizer.json",
       kInitFault},
      {"a library without OrtGetApiBase", "libz.so.1", kModels / "model.onnx", kModels / "tokenizer.json", kInitFault},
      {"missing model", SORVANTA_ORT_LIBRARY, dir.path() / "missing.onnx", kModels / "tokenizer.json",
       "failed to load ONNX model: "},
      {"corrupt model", SORVANTA_ORT_LIBRARY, dir.path() / "corrupt.onnx", kModels / "tokenizer.json",
       "failed to load ONNX model: "},
      {"missing tokenizer", SORVANTA_ORT_LIBRARY, kModels / "model.onnx", dir.path() / "tokenizer.json",
       "Failed to load tokenizer: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop goes from unusable libraries to the real one, so it relies on the variable being
    // read at each load.
    setenv("ORT_DYLIB_PATH", c.library.c_str(), 1);
    auto loaded = load_embedder(c.model, c.tokenizer, platform::host_file_system());
    ASSERT_FALSE(loaded);
    const std::string text = loaded.error().to_string();
    // rfind with position 0 looks only at the start, so this means "begins with".
    EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
    if (c.prefix != kInitFault) {
      EXPECT_GT(text.size(), c.prefix.size()) << "the runtime's own words follow";
    }
  }
}

// The process-wide engine: a failed load stores nothing and is retried; once loaded, later
// calls reuse it whatever paths they pass. One test, so the order of tests does not matter.
TEST(SharedEmbedderSlot, AFailedLoadIsRetriedAndALoadedEngineIsReused) {
  setenv("ORT_DYLIB_PATH", SORVANTA_ORT_LIBRARY, 1);
  testsupport::TempDir dir;
  const fs::path tokenizer = dir.path() / "tokenizer.json";
  {
    // Needs a process in which nothing has filled the slot yet. The lock ends with the block,
    // before the loader is called.
    std::lock_guard lock(SHARED_EMBEDDER.mutex);
    ASSERT_FALSE(SHARED_EMBEDDER.engine.has_value());
  }
  // The tokenizer path lies in the new temporary directory and has no file yet.
  auto failed = acquire_shared_embedder(kModels / "model.onnx", tokenizer, platform::host_file_system());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string().rfind("Failed to load tokenizer: ", 0), 0u);
  {
    std::lock_guard lock(SHARED_EMBEDDER.mutex);
    EXPECT_FALSE(SHARED_EMBEDDER.engine.has_value());
  }

  // Puts a good file at the path that just failed, so the retry passes the very same arguments.
  fs::copy_file(kModels / "tokenizer.json", tokenizer);
  auto first = acquire_shared_embedder(kModels / "model.onnx", tokenizer, platform::host_file_system());
  ASSERT_TRUE(first) << first.error().to_string();
  // Neither path exists, so success can only come from the engine already stored.
  auto second = acquire_shared_embedder(dir.path() / "other.onnx", dir.path() / "other.json",
                                        platform::host_file_system());
  ASSERT_TRUE(second) << second.error().to_string();
  EXPECT_EQ(first.value().session(), second.value().session());
  EXPECT_EQ(first.value().tokenizer(), second.value().tokenizer());

  // Encoding through the shared engine from several threads at once.
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 4; ++i) {
    // i is copied because the loop changes it while threads run; the rest is held by reference and
    // must outlive them, which the joins ensure.
    threads.emplace_back([&, i] {
      auto v = second.value().encode_passage_batch({"report " + std::to_string(i), "photos"});
      if (v && v.value().size() == 2) ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 4);
}

}  // namespace
